/*
 * Checks logins against one configured user and keeps the tokens of open sessions in a set. A
 * token enters it through login, is looked up by valid and leaves through logout; one mutex guards
 * the set and both counters.
 */
#include "session_table.h"

#include <random>

namespace controller_sim {

namespace {

// Compares without stopping at the first difference, so the time taken
// tells nothing about how much of a guess was right.
bool sameSecret(const std::string& a, const std::string& b)
{
    // Bits are only ever added to diff, so unequal lengths stay refused even when the wrapped
    // bytes match, as with "abab" against "ab".
    unsigned char diff = a.size() == b.size() ? 0 : 1;
    for (size_t i = 0; i < a.size(); ++i)
        diff |= static_cast<unsigned char>(a[i] ^ (b.empty() ? 0 : b[i % b.size()]));
    return diff == 0;
}

// Four random words of eight hex digits give 32 characters. The lowest four bits come first:
// 0x1234abcd is written as "dcba4321".
std::string newToken()
{
    static thread_local std::random_device device;
    static const char* hex = "0123456789abcdef";
    std::string token;
    for (int i = 0; i < 4; ++i) {
        unsigned int r = device();
        for (int k = 0; k < 8; ++k, r >>= 4)
            token += hex[r & 0xF];
    }
    return token;
}

} // namespace

SessionTable::SessionTable(std::string user, std::string password)
    : user_(std::move(user))
    , password_(std::move(password))
{ }

std::optional<std::string> SessionTable::login(const std::string& user, const std::string& password)
{
    // Both comparisons run before either result is used. They need no lock, as the configured
    // strings are const.
    const bool userOk = sameSecret(user, user_);
    const bool passwordOk = sameSecret(password, password_);
    std::lock_guard<std::mutex> lock(mutex_);
    if (!userOk || !passwordOk) {
        ++refused_;
        return std::nullopt;
    }
    ++accepted_;
    std::string token = newToken();
    tokens_.insert(token);
    return token;
}

bool SessionTable::valid(const std::string& token) const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return !token.empty() && tokens_.count(token) > 0;
}

void SessionTable::logout(const std::string& token)
{
    std::lock_guard<std::mutex> lock(mutex_);
    tokens_.erase(token);
}

int SessionTable::sessions() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return static_cast<int>(tokens_.size());
}

int SessionTable::refusedLogins() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return refused_;
}

int SessionTable::acceptedLogins() const
{
    std::lock_guard<std::mutex> lock(mutex_);
    return accepted_;
}

} // namespace controller_sim
