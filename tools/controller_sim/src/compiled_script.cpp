#include "compiled_script.h"

#include <algorithm>
#include <memory>
#include <new>
#include <string_view>

#include <lua.hpp>

namespace controller_sim {

namespace {

// What Lua is given of the script at a time, and the size of the blocks
// its bytecode is kept in.
constexpr std::size_t kPiece = 1 << 20;

// The script's text for the compiler, a piece at a time; nothing more once
// the compile is abandoned, which ends it as a script cut short.
struct ScriptReader
{
    std::string_view text;
    const std::atomic<bool>* abandoned;
};

const char* readScript(lua_State*, void* data, size_t* size)
{
    auto& reader = *static_cast<ScriptReader*>(data);
    if (reader.text.empty() || (reader.abandoned && *reader.abandoned)) {
        *size = 0;
        return nullptr;
    }
    const std::string_view piece = reader.text.substr(0, kPiece);
    reader.text.remove_prefix(piece.size());
    *size = piece.size();
    return piece.data();
}

// Lua's writer: no exception may pass through Lua's C frames.
int appendTo(lua_State*, const void* piece, size_t size, void* data) noexcept
{
    try {
        auto& blocks = *static_cast<std::vector<std::string>*>(data);
        const char* bytes = static_cast<const char*>(piece);
        while (size > 0) {
            if (blocks.empty() || blocks.back().size() == kPiece) {
                blocks.emplace_back();
                blocks.back().reserve(kPiece);
            }
            const std::size_t taken = std::min(size, kPiece - blocks.back().size());
            blocks.back().append(bytes, taken);
            bytes += taken;
            size -= taken;
        }
        return 0;
    } catch (...) {
        return 1;
    }
}

struct ChunkReader
{
    const std::vector<std::string>& blocks;
    std::size_t next = 0;
};

const char* readChunk(lua_State*, void* data, size_t* size)
{
    auto& reader = *static_cast<ChunkReader*>(data);
    if (reader.next == reader.blocks.size()) {
        *size = 0;
        return nullptr;
    }
    const std::string& block = reader.blocks[reader.next++];
    *size = block.size();
    return block.data();
}

} // namespace

CompiledScript::CompiledScript(const std::string& script, const std::atomic<bool>* abandoned)
{
    try {
        wiring_ = ScriptWelder::Wiring::of(script);
        compile(script, abandoned);
    } catch (const std::bad_alloc&) {
        chunk_.clear();
        error_ = kNoMemory;
    }
}

void CompiledScript::compile(const std::string& script, const std::atomic<bool>* abandoned)
{
    const std::unique_ptr<lua_State, decltype(&lua_close)> L(luaL_newstate(), &lua_close);
    if (!L)
        throw std::bad_alloc();
    // Text only: bytecode from a client could take the controller down.
    ScriptReader reader{script, abandoned};
    if (lua_load(L.get(), readScript, &reader, "=script", "t") != LUA_OK) {
        const char* message = lua_tostring(L.get(), -1);
        error_ = message ? message : "the script does not compile";
        return;
    }
    if (lua_dump(L.get(), appendTo, &chunk_, 0) != 0)
        throw std::bad_alloc();
    // The last block is given back what it was not filled with.
    if (!chunk_.empty())
        chunk_.back().shrink_to_fit();
}

int CompiledScript::load(lua_State* L) const
{
    // Binary only: the bytecode is this class's own, never a client's.
    ChunkReader reader{chunk_};
    return lua_load(L, readChunk, &reader, "=script", "b");
}

} // namespace controller_sim
