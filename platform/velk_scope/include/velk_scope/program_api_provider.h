#pragma once

#include <memory>

#include <velk_scope/program_api.h>

namespace tesk::velk_scope {

// Handed to every program-node contribution.
class ProgramApiProvider
{
public:
    virtual ~ProgramApiProvider() = default;

    virtual std::shared_ptr<ProgramApi> getProgramApi() = 0;
};

} // namespace tesk::velk_scope
