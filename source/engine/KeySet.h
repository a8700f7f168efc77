#pragma once

#include <juce_core/juce_core.h>

#include <array>
#include <atomic>
#include <cstdint>

//==============================================================================
/**
    A set of key numbers that never allocates, for the held and lit keys.

    Keys are note numbers plus the transpose, so they may lie a little outside
    0 … 127; the set covers lowestKey … highestKey and ignores anything beyond.

    One thread may change a set while others read it: every word is an atomic, so
    a reader that copies the set sees each key either before or after a change and
    never waits. Copies are plain snapshots. The number of keys is kept beside the
    keys, so a reader on another thread may find it a change behind them.
*/
class KeySet
{
public:
    static constexpr int lowestKey = -128;
    static constexpr int highestKey = 255;

    KeySet() noexcept = default;
    KeySet (const KeySet& other) noexcept;
    KeySet& operator= (const KeySet& other) noexcept;

    /** Adds a key; keys outside lowestKey … highestKey are ignored. */
    void insert (int key) noexcept;

    /** Removes a key if it is in the set. */
    void erase (int key) noexcept;

    /** Empties the set. */
    void clear() noexcept;

    bool contains (int key) const noexcept;
    bool isEmpty() const noexcept;
    int size() const noexcept;

    /** Calls the function for every key in ascending order. */
    template <typename Function>
    void forEach (Function&& function) const
    {
        for (size_t word = 0; word < numWords; ++word)
        {
            auto bits = words[word].load (std::memory_order_relaxed);

            for (int bit = 0; bits != 0; ++bit, bits >>= 1)
                if ((bits & 1u) != 0)
                    function (lowestKey + (int) word * bitsPerWord + bit);
        }
    }

    /** The keys in ascending order. Allocates: for the message thread and tests. */
    juce::Array<int> toArray() const;

    bool operator== (const KeySet& other) const noexcept;
    bool operator!= (const KeySet& other) const noexcept { return ! operator== (other); }

private:
    static constexpr int bitsPerWord = 64;
    static constexpr size_t numWords = (size_t) ((highestKey - lowestKey + 1) / bitsPerWord);

    static bool isInRange (int key) noexcept { return key >= lowestKey && key <= highestKey; }

    std::array<std::atomic<std::uint64_t>, numWords> words {};
    std::atomic<int> numKeys { 0 };
};
