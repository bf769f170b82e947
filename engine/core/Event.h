#pragma once
// A multicast callback with add/remove by token. Raising works on a snapshot, so handlers may add or remove
// handlers (their own included) while it runs.
#include <functional>
#include <memory>
#include <utility>
#include <vector>

namespace engine {

template <class... Args>
class Event {
public:
    using Handler = std::function<void(Args...)>;
    using Token = uint64_t;

    Token Add(Handler handler) {
        Token token = ++next_;
        auto list = std::make_shared<List>(*handlers_);
        list->emplace_back(token, std::move(handler));
        handlers_ = std::move(list);
        return token;
    }
    void Remove(Token token) {
        auto list = std::make_shared<List>();
        for (auto& entry : *handlers_)
            if (entry.first != token) list->push_back(entry);
        handlers_ = std::move(list);
    }
    void Clear() { handlers_ = std::make_shared<List>(); }
    bool Empty() const { return handlers_->empty(); }
    size_t Count() const { return handlers_->size(); }

    void Raise(Args... args) const {
        auto snapshot = handlers_;
        for (auto& entry : *snapshot) entry.second(args...);
    }
    void operator()(Args... args) const { Raise(args...); }

private:
    using List = std::vector<std::pair<Token, Handler>>;
    std::shared_ptr<List> handlers_ = std::make_shared<List>();
    Token next_ = 0;
};

}  // namespace engine
