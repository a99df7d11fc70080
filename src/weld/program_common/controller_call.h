#pragma once

#include <QDebug>
#include <QString>
#include <exception>
#include <utility>

// A call into the controller (its maths, kinematics or the host's node
// factory) that may throw. The caller gets `fallback` instead and the reason
// is logged with what was being done: the one place where such a failure is
// turned into "nothing to use here".
class ControllerCall
{
public:
    ControllerCall() = delete;

    template <typename Result, typename Call>
    static Result orElse(const QString& what, Result fallback, Call&& call)
    {
        try {
            return std::forward<Call>(call)();
        } catch (const std::exception& error) {
            qWarning().noquote() << "{weld}" << what << "failed:" << error.what();
        }
        return fallback;
    }
};
