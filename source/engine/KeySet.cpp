/*
 * Keeps keys -128 … 255 as one bit each in six 64-bit atomic words, counted from lowestKey, with
 * the number of keys in a separate atomic. insert() and erase() change the count only when a bit
 * actually flips, so inserting or erasing the same key twice leaves it right. Every access is
 * relaxed: copies, comparisons and walks read each word on its own, with no order between words or
 * against the count.
 */
#include "KeySet.h"

// Goes through the assignment, since the atomic members cannot be copied directly.
KeySet::KeySet (const KeySet& other) noexcept
{
    *this = other;
}

KeySet& KeySet::operator= (const KeySet& other) noexcept
{
    for (size_t i = 0; i < numWords; ++i)
        words[i].store (other.words[i].load (std::memory_order_relaxed), std::memory_order_relaxed);

    numKeys.store (other.numKeys.load (std::memory_order_relaxed), std::memory_order_relaxed);
    return *this;
}

void KeySet::insert (int key) noexcept
{
    if (! isInRange (key))
        return;

    // Only one thread changes a set, so a plain load and store do what a locked
    // read-modify-write would, at a fraction of its cost.
    const auto index = key - lowestKey;
    // Example: key 60 is index 188, so word 2, bit 60.
    auto& word = words[(size_t) (index / bitsPerWord)];
    const auto bit = std::uint64_t { 1 } << (index % bitsPerWord);
    const auto bits = word.load (std::memory_order_relaxed);

    if ((bits & bit) != 0)
        return;

    word.store (bits | bit, std::memory_order_relaxed);
    numKeys.store (numKeys.load (std::memory_order_relaxed) + 1, std::memory_order_relaxed);
}

void KeySet::erase (int key) noexcept
{
    if (! isInRange (key))
        return;

    const auto index = key - lowestKey;
    auto& word = words[(size_t) (index / bitsPerWord)];
    const auto bit = std::uint64_t { 1 } << (index % bitsPerWord);
    const auto bits = word.load (std::memory_order_relaxed);

    if ((bits & bit) == 0)
        return;

    word.store (bits & ~bit, std::memory_order_relaxed);
    numKeys.store (numKeys.load (std::memory_order_relaxed) - 1, std::memory_order_relaxed);
}

void KeySet::clear() noexcept
{
    for (auto& word : words)
        word.store (0, std::memory_order_relaxed);

    numKeys.store (0, std::memory_order_relaxed);
}

bool KeySet::contains (int key) const noexcept
{
    if (! isInRange (key))
        return false;

    const auto index = key - lowestKey;
    return ((words[(size_t) (index / bitsPerWord)].load (std::memory_order_relaxed) >> (index % bitsPerWord)) & 1u) != 0;
}

bool KeySet::isEmpty() const noexcept
{
    return numKeys.load (std::memory_order_relaxed) == 0;
}

int KeySet::size() const noexcept
{
    return numKeys.load (std::memory_order_relaxed);
}

juce::Array<int> KeySet::toArray() const
{
    juce::Array<int> keys;
    forEach ([&keys] (int key) { keys.add (key); });
    return keys;
}

bool KeySet::operator== (const KeySet& other) const noexcept
{
    // Only the words are compared; the count follows from them.
    for (size_t i = 0; i < numWords; ++i)
        if (words[i].load (std::memory_order_relaxed) != other.words[i].load (std::memory_order_relaxed))
            return false;

    return true;
}
