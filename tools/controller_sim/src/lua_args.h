#pragma once

#include <string>
#include <string_view>
#include <vector>

struct lua_State;

namespace controller_sim {

// Argument checks of the script built-ins. A failed check raises a script
// error that names the built-in and the script line of the call. Arguments
// are read raw: no metamethod of the script's runs while a built-in reads
// them. Results are pushed through protected calls (LuaGuard::protect).
class LuaArgs
{
public:
    // Throws ScriptError with the formatted message.
    [[noreturn]] static int fail(const char* format, ...) __attribute__((format(printf, 1, 2)));

    // Exactly `count` arguments (or between `least` and `most`).
    static void expectCount(lua_State* L, const char* builtin, int count);
    static void expectCount(lua_State* L, const char* builtin, int least, int most);

    static double number(lua_State* L, int index, const char* builtin, const char* what);
    // A number that is at least `minimum` (`strictly` above it when asked).
    static double atLeast(
        lua_State* L, int index, const char* builtin, const char* what, double minimum, bool strictly = false);
    static long long integer(lua_State* L, int index, const char* builtin, const char* what);
    static bool flag(lua_State* L, int index, const char* builtin, const char* what);
    static std::string text(lua_State* L, int index, const char* builtin, const char* what);
    // The same without a copy, valid while the argument is on the stack.
    static std::string_view textView(lua_State* L, int index, const char* builtin, const char* what);
    // A list of exactly six finite numbers (a pose or six joint angles).
    static std::vector<double> six(lua_State* L, int index, const char* builtin, const char* what);

    // A number as the timeline shows it (six significant digits).
    static std::string format(double value);
    static std::string format(const std::vector<double>& values);

    static void pushList(lua_State* L, const std::vector<double>& values);
    static void pushText(lua_State* L, std::string_view text);
    // A full userdata holding `value`, with the metatable registered as `type`.
    static void pushHandle(lua_State* L, int value, const char* type);
};

} // namespace controller_sim
