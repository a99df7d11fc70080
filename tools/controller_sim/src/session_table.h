#pragma once

#include <mutex>
#include <optional>
#include <set>
#include <string>

namespace controller_sim {

// Logins of SDK clients: checks user name and password against the
// configured ones and hands out session tokens. Sessions live as long as
// the process, so a restarted controller knows none. Thread-safe.
class SessionTable
{
public:
    SessionTable(std::string user, std::string password);

    // A new session token, or nothing when the credentials are wrong.
    std::optional<std::string> login(const std::string& user, const std::string& password);
    bool valid(const std::string& token) const;
    void logout(const std::string& token);

    int sessions() const;
    int refusedLogins() const;
    int acceptedLogins() const;

private:
    const std::string user_;
    const std::string password_;
    mutable std::mutex mutex_;
    std::set<std::string> tokens_;
    int refused_ = 0;
    int accepted_ = 0;
};

} // namespace controller_sim
