#pragma once

#include <QByteArray>

#include <bit>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>

// The fuzzer's bytes read as a recipe's choices. Numbers are taken from
// the end and byte strings from the front, so a mutation of one kind moves
// the other little. Past the end every number is its range's smallest and
// every string empty. Replaying a corpus with another compiler reads the
// same recipes, as nothing here depends on the fuzzing library.
class RecipeInput final {
public:
    RecipeInput(const std::uint8_t *data, std::size_t size) : m_data(data), m_size(size) {}

    std::size_t remaining() const { return m_size; }

    template <typename T>
    T takeInRange(T min, T max)
    {
        static_assert(std::is_integral_v<T>);
        const auto range = std::uint64_t(max) - std::uint64_t(min);
        std::uint64_t result = 0;
        for (std::size_t bits = 0; bits < sizeof(T) * 8 && (range >> bits) != 0 && m_size != 0; bits += 8) {
            --m_size;
            result = (result << 8) | m_data[m_size];
        }
        if (range != std::numeric_limits<std::uint64_t>::max()) {
            result %= range + 1;
        }
        return T(std::uint64_t(min) + result);
    }

    template <typename T>
    T take()
    {
        return takeInRange(std::numeric_limits<T>::min(), std::numeric_limits<T>::max());
    }

    bool takeBool() { return (take<std::uint8_t>() & 1) != 0; }

    // Any double, NaN and the infinities included.
    double takeReal() { return std::bit_cast<double>(take<std::uint64_t>()); }

    // Up to `count` bytes, fewer when the input ends.
    QByteArray takeBytes(std::size_t count)
    {
        count = count < m_size ? count : m_size;
        QByteArray bytes(reinterpret_cast<const char *>(m_data), qsizetype(count));
        m_data += count;
        m_size -= count;
        return bytes;
    }

private:
    const std::uint8_t *m_data;
    std::size_t m_size;
};
