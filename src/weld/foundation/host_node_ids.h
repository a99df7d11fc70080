#pragma once

#include <initializer_list>
#include <string>
#include <vector>

/// The host's own general-purpose node types (set, wait, folder, loop, script
/// ...), by id, in the order the node types' insert lists give them. Every
/// list of allowed children of the plug-in's node types contains them.
const std::vector<std::string>& hostGeneralNodeIds();

/// The ids of the groups one after another: a node type's insert list built
/// from the host's general types and its own additions around them.
std::vector<std::string> withIds(std::initializer_list<std::vector<std::string>> groups);
