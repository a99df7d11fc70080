/*
 * Lets readings with the same key share the answer to one request. join() puts a reading into the
 * group waiting under its key; a member that calls ask() takes the group off the map, runs the
 * request and publishes the result, which the others get through answered() and answer().
 */
#include "shared_readings.h"

#include <utility>

#include "controller_gate.h"

struct SharedReadings::Share::Group
{
    explicit Group(std::string groupKey)
        : key(std::move(groupKey))
    { }

    const std::string key;
    // Written before `answered` is set, read only once it is.
    Answer answer;
    std::atomic<bool> answered{false};
    // Guarded by the readings' lock.
    bool sent = false;
    int members = 0;
};

SharedReadings::SharedReadings(ControllerGate& gate)
    : gate_(gate)
{ }

SharedReadings::~SharedReadings() = default;

SharedReadings::Share SharedReadings::join(const std::string& key)
{
    std::lock_guard<std::mutex> lock(mutex_);
    auto& group = waiting_[key];
    if (!group)
        group = std::make_shared<Share::Group>(key);
    ++group->members;
    return Share(this, group);
}

void SharedReadings::stopWaiting(const std::shared_ptr<Share::Group>& group)
{
    // The key may already belong to a newer group, which must stay.
    const auto found = waiting_.find(group->key);
    if (found != waiting_.end() && found->second == group)
        waiting_.erase(found);
}

SharedReadings::Share::Share(SharedReadings* readings, std::shared_ptr<Group> group)
    : readings_(readings)
    , group_(std::move(group))
{ }

SharedReadings::Share::Share(Share&& other) noexcept
    : readings_(other.readings_)
    , group_(std::move(other.group_))
{ }

SharedReadings::Share::~Share()
{
    // Moved from: the membership went along with the pointer and must not be counted down twice.
    if (!group_)
        return;
    std::lock_guard<std::mutex> lock(readings_->mutex_);
    // A group nobody waits in any more has nobody to ask for.
    if (--group_->members == 0 && !group_->sent)
        readings_->stopWaiting(group_);
}

bool SharedReadings::Share::answered() const
{
    return group_->answered.load(std::memory_order_acquire);
}

SharedReadings::Answer SharedReadings::Share::answer() const
{
    return answered() ? group_->answer : std::nullopt;
}

int SharedReadings::Share::ask(const std::function<int()>& request)
{
    {
        // Closed before the request goes out, so a later join() begins a new group. The lock is
        // released before the request runs.
        std::lock_guard<std::mutex> lock(readings_->mutex_);
        group_->sent = true;
        readings_->stopWaiting(group_);
    }
    int answer = 0;
    try {
        answer = request();
    } catch (...) {
        // Without this the other members would not learn that the request has ended.
        publish(std::nullopt);
        throw;
    }
    publish(answer);
    return answer;
}

void SharedReadings::Share::publish(Answer answer)
{
    group_->answer = answer;
    // Pairs with the acquire in answered(): whoever sees true also sees the answer written above.
    group_->answered.store(true, std::memory_order_release);
    readings_->gate_.wake();
}
