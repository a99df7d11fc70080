// A program of hundreds of seams must still run: the script runtime is Lua
// 5.4, whose compiler refuses a function with more than 200 local variables.
// The whole script of such a program is compiled here with the system's Lua
// library (loaded at run time; the test is skipped without it).

#include <string>

#include <dlfcn.h>
#include <gtest/gtest.h>
#include <lua5.4/lua.hpp>

#include "weld_start_host.h"

using namespace weldstart_test;

namespace {

// The few calls of the Lua library that compiling a chunk needs.
class LuaCompiler
{
public:
    LuaCompiler()
    {
        m_library = dlopen("liblua5.4.so.0", RTLD_NOW | RTLD_LOCAL);
        if (!m_library)
            return;
        m_newState = reinterpret_cast<decltype(m_newState)>(dlsym(m_library, "luaL_newstate"));
        m_load = reinterpret_cast<decltype(m_load)>(dlsym(m_library, "luaL_loadbufferx"));
        m_toString = reinterpret_cast<decltype(m_toString)>(dlsym(m_library, "lua_tolstring"));
        m_close = reinterpret_cast<decltype(m_close)>(dlsym(m_library, "lua_close"));
    }
    ~LuaCompiler()
    {
        if (m_library)
            dlclose(m_library);
    }
    bool available() const { return m_newState && m_load && m_toString && m_close; }

    // Empty when the text compiles, else the compiler's message.
    std::string compile(const std::string& text) const
    {
        lua_State* state = m_newState();
        std::string message;
        if (m_load(state, text.data(), text.size(), "program", "t") != LUA_OK) {
            const char* error = m_toString(state, -1, nullptr);
            message = error ? error : "unknown error";
        }
        m_close(state);
        return message;
    }

private:
    void* m_library = nullptr;
    lua_State* (*m_newState)() = nullptr;
    int (*m_load)(lua_State*, const char*, size_t, const char*, const char*) = nullptr;
    const char* (*m_toString)(lua_State*, int, size_t*) = nullptr;
    void (*m_close)(lua_State*) = nullptr;
};

} // namespace

TEST(ManySeams, CompilerRefusesTooManyLocals)
{
    LuaCompiler lua;
    if (!lua.available())
        GTEST_SKIP() << "no Lua 5.4 library";
    std::string text;
    for (int i = 0; i < 201; ++i)
        text += "local v" + std::to_string(i) + " = 0\n";
    EXPECT_NE(lua.compile(text).find("too many local variables"), std::string::npos)
        << "the check below proves something only if the limit bites";
}

TEST(ManySeams, ProgramOfThreeHundredSeamsCompiles)
{
    LuaCompiler lua;
    if (!lua.available())
        GTEST_SKIP() << "no Lua 5.4 library";
    for (short communication : {short(0), short(1)}) {
        WeldStartHost f;
        f.setArcRows({arcRow(3, 180, 22, 100, 18, 0.3)});
        f.install()->communicationTypeIndex = communication;
        f.buildPattern();
        f.root->weldArcDetetion = true;
        for (int seam = 1; seam < 300; ++seam)
            f.add(f.rootTree, serviceTypeName<WeldPatternsProgramNodeService>());
        int weldStarts = 0;
        for (const auto& pattern : f.rootTree->getChildren()) {
            for (const auto& child : pattern->getChildren()) {
                if (auto start = WeldStartHost::contributionOf<WeldStartProgramNodeContribution>(child)) {
                    start->addLinear();
                    ++weldStarts;
                }
            }
        }
        ASSERT_EQ(weldStarts, 300);
        const std::string script = f.runScript();
        const char* arcOn
            = communication == 0 ? "setStandardDigitalOutput(arc_port,true)" : "weld_rpc_service.setWeldingStatus(1)";
        ASSERT_NE(script.find(arcOn), std::string::npos);
        EXPECT_EQ(lua.compile(script), "") << (communication == 0 ? "I/O form" : "device form");
    }
}
