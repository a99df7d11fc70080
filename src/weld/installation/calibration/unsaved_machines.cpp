/*
 * Keeps the machines being edited in one list, in the order they were opened, and looks them up by
 * name. open() adds an entry, keep() and rename() change it in place, and close() drops it; the
 * getters hand out copies.
 */
#include "installation/calibration/unsaved_machines.h"

#include <algorithm>
#include <utility>

UnsavedMachines::Points UnsavedMachines::blankPoints()
{
    return {{0, 0}, {0, 0}, {0, 0}, {0, 0}};
}

void UnsavedMachines::open(const std::string& name, Kind kind, Points points)
{
    // Dropping an entry of the same name first means that opening a machine again replaces its
    // kind and points and moves it to the end of the order.
    close(name);
    m_machines.push_back({name, kind, std::move(points)});
}

bool UnsavedMachines::holds(const std::string& name) const
{
    return find(name) != nullptr;
}

std::optional<UnsavedMachines::Kind> UnsavedMachines::kindOf(const std::string& name) const
{
    const Machine* machine = find(name);
    return machine ? std::optional<Kind>(machine->kind) : std::nullopt;
}

std::optional<UnsavedMachines::Points> UnsavedMachines::pointsOf(const std::string& name) const
{
    const Machine* machine = find(name);
    // The caller gets a copy, so edits reach the held machine only through keep().
    return machine ? std::optional<Points>(machine->points) : std::nullopt;
}

void UnsavedMachines::keep(const std::string& name, Points points)
{
    if (Machine* machine = find(name))
        machine->points = std::move(points);
}

void UnsavedMachines::rename(const std::string& oldName, const std::string& newName)
{
    if (Machine* machine = find(oldName))
        machine->name = newName;
}

void UnsavedMachines::close(const std::string& name)
{
    m_machines.erase(std::remove_if(m_machines.begin(), m_machines.end(),
                         [&name](const Machine& machine) { return machine.name == name; }),
        m_machines.end());
}

std::vector<std::string> UnsavedMachines::names() const
{
    std::vector<std::string> names;
    for (const Machine& machine : m_machines)
        names.push_back(machine.name);
    return names;
}

std::vector<std::string> UnsavedMachines::added() const
{
    std::vector<std::string> names;
    for (const Machine& machine : m_machines) {
        if (machine.kind == Kind::Added)
            names.push_back(machine.name);
    }
    return names;
}

UnsavedMachines::Machine* UnsavedMachines::find(const std::string& name)
{
    // std::as_const picks the const overload; without it this method would call itself without
    // end.
    return const_cast<Machine*>(std::as_const(*this).find(name));
}

const UnsavedMachines::Machine* UnsavedMachines::find(const std::string& name) const
{
    const auto found = std::find_if(
        m_machines.begin(), m_machines.end(), [&name](const Machine& machine) { return machine.name == name; });
    // The pointer leads into the vector, so it must not be used after open() or close() has
    // changed the list.
    return found != m_machines.end() ? &*found : nullptr;
}
