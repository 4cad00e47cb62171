// A text that is nearly always short, kept in place: writing a few characters
// into it is a handful of stores, with no call into the string library. A
// longer text (any length) moves to a std::string of its own and reads the same.
#pragma once

#include <cstddef>
#include <cstring>
#include <ostream>
#include <string>
#include <string_view>

class ShortText {
public:
    static constexpr size_t inplace = 30;

    ShortText() = default;
    ShortText(std::string_view s) { assign(s); }
    ShortText& operator=(std::string_view s) { assign(s); return *this; }
    ShortText& operator=(const std::string& s) { assign(s); return *this; }
    ShortText& operator=(const char* s) { assign(s); return *this; }

    std::string_view view() const { return long_ ? std::string_view(spill_) : std::string_view(here_, size_); }
    operator std::string_view() const { return view(); }
    std::string str() const { return std::string(view()); }
    size_t size() const { return long_ ? spill_.size() : size_; }
    bool empty() const { return size() == 0; }

    void clear()
    {
        size_ = 0;
        long_ = false;
    }
    void assign(std::string_view s)
    {
        if (s.size() <= inplace) [[likely]] {
            if (!s.empty()) std::memmove(here_, s.data(), s.size());   // s may be a view of this text
            size_ = static_cast<unsigned char>(s.size());
            long_ = false;
        } else {
            spill_.assign(s.data(), s.size());
            long_ = true;
        }
    }
    void append(std::string_view s)
    {
        if (!long_ && size_ + s.size() <= inplace) [[likely]] {
            if (!s.empty()) std::memmove(here_ + size_, s.data(), s.size());
            size_ = static_cast<unsigned char>(size_ + s.size());
            return;
        }
        if (!long_) {
            std::string whole(here_, size_);
            whole.append(s.data(), s.size());
            spill_ = std::move(whole);
            long_ = true;
        } else {
            spill_.append(s.data(), s.size());
        }
    }
    ShortText& operator+=(std::string_view s) { append(s); return *this; }
    ShortText& operator+=(char c) { append(std::string_view(&c, 1)); return *this; }

    // The in-place room (inplace characters) for the caller to write into,
    // then the length written: the text becomes those characters.
    char* room()
    {
        long_ = false;
        return here_;
    }
    void written(size_t n) { size_ = static_cast<unsigned char>(n < inplace ? n : inplace); }

    friend bool operator==(const ShortText& a, std::string_view b) { return a.view() == b; }
    friend bool operator==(const ShortText& a, const char* b) { return a.view() == std::string_view(b); }
    friend bool operator==(const ShortText& a, const std::string& b) { return a.view() == std::string_view(b); }
    friend bool operator==(const ShortText& a, const ShortText& b) { return a.view() == b.view(); }
    friend std::ostream& operator<<(std::ostream& o, const ShortText& t) { return o << t.view(); }

private:
    char here_[inplace]{};
    unsigned char size_ = 0;
    bool long_ = false;
    std::string spill_;
};
