// The script of a program of many woven seams and full circles must still
// compile in the script runtime's language (Lua 5.4 refuses a chunk with
// more than 200 locals). Compiled here with the system's Lua library,
// loaded at run time; skipped without it.

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include "seam_host.h"

using namespace seam_test;

namespace {

// Empty when the text compiles, else the compiler's message; nullopt without Lua.
std::optional<std::string> compileLua(const std::string& text)
{
    void* library = dlopen("liblua5.4.so.0", RTLD_NOW | RTLD_LOCAL);
    if (!library)
        return std::nullopt;
    auto newState = reinterpret_cast<lua_State* (*)()>(dlsym(library, "luaL_newstate"));
    auto load = reinterpret_cast<int (*)(lua_State*, const char*, size_t, const char*, const char*)>(
        dlsym(library, "luaL_loadbufferx"));
    auto toString = reinterpret_cast<const char* (*)(lua_State*, int, size_t*)>(dlsym(library, "lua_tolstring"));
    auto close = reinterpret_cast<void (*)(lua_State*)>(dlsym(library, "lua_close"));
    std::optional<std::string> message;
    if (newState && load && toString && close) {
        lua_State* state = newState();
        message = std::string();
        if (load(state, text.data(), text.size(), "program", "t") != LUA_OK) {
            const char* error = toString(state, -1, nullptr);
            *message = error ? error : "unknown error";
        }
        close(state);
    }
    dlclose(library);
    return message;
}

} // namespace

TEST(SeamProgramLua, ManyWovenSeamsAndFullCirclesCompile)
{
    SeamHost fixture;
    CraftParam row = plainRow();
    row.craft_weave = 1;
    row.craft_frequency = 2;
    row.craft_amplitude = 2;
    fixture.setRows({row});
    for (short i = 0; i < 120; ++i) {
        fixture.addLinear()->identity().setNumber(i);
        auto circular = fixture.addCircular();
        circular->identity().setNumber(i);
        circular->fullCircleType = true;
    }
    fixture.addLinear()->addNewBind();
    const std::string script = fixture.host.generateScript();
    std::size_t weaveLocals = 0;
    for (auto at = script.find("local weave_SINE_param"); at != std::string::npos;
         at = script.find("local weave_SINE_param", at + 1))
        ++weaveLocals;
    ASSERT_GT(weaveLocals, 200u) << "the check proves something only if the limit would bite";
    const auto message = compileLua(script);
    if (!message)
        GTEST_SKIP() << "no Lua 5.4 library";
    EXPECT_EQ(*message, "");
}

// Each weld root would declare the device proxy and the arc process
// variables: twenty-three roots in one program passed the limit of 200.
// The first root declares them once; the others share them.
TEST(SeamProgramLua, ManyWeldRootsInOneProgramCompile)
{
    SeamHost fixture;
    fixture.apply(Welding{0, 1});
    fixture.addLinear();
    // Each weld start made new takes the installation's default row.
    fixture.install()->defaultId = int(fixture.weldStart->parameterID);
    for (int i = 1; i < 23; ++i) {
        fixture.insertRoot();
        fixture.root->buildWeldProcess();
    }
    const std::string script = fixture.host.generateScript();
    std::size_t proxies = 0;
    for (auto at = script.find("local weld_rpc_service ="); at != std::string::npos;
         at = script.find("local weld_rpc_service =", at + 1))
        ++proxies;
    EXPECT_EQ(proxies, 1u) << script.substr(0, 2000);
    std::size_t startUps = 0;
    for (auto at = script.find("weld_rpc_service.addAllModbusSignal()"); at != std::string::npos;
         at = script.find("weld_rpc_service.addAllModbusSignal()", at + 1))
        ++startUps;
    EXPECT_EQ(startUps, 23u);
    const auto message = compileLua(script);
    if (!message)
        GTEST_SKIP() << "no Lua 5.4 library";
    EXPECT_EQ(*message, "");
}
