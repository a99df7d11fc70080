#pragma once

#include <string>

// The plug-in's program-node types. A node makes a node of another type by
// its kind, so that it needs to know no more of that type than this name.
enum class NodeKind {
    WeldProgram,
    WeldPatterns,
    MultiWeld,
    WeldStart,
    WeldParameters,
    Linear,
    Circular,
    Bind,
    IntersectionLine,
    SpotWeldProject,
    Spot,
    Transition,
    Approach,
    Exit,
    Initial,
};

// The service type name the host files the kind's nodes under (the one the
// registration uses and saved programs hold).
std::string serviceTypeNameOf(NodeKind kind);
