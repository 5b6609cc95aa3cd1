#pragma once

#include <QString>
#include <QStringView>

#include <algorithm>
#include <array>
#include <functional>
#include <optional>
#include <utility>

// The row of `table` whose key, as `keyOf` reads it from a row, is `key`.
// Every table of texts lists each case once, so the row is always there.
template <typename Table, typename Key, typename KeyOf>
constexpr const auto &tableRow(const Table &table, const Key &key, KeyOf keyOf)
{
    return *std::find_if(std::begin(table), std::end(table),
                         [&](const auto &row) { return std::invoke(keyOf, row) == key; });
}

// Enumerations with text raw values declare one table, in case order:
//   template <> struct RawValueTable<MyEnum> {
//       static constexpr std::array entries{std::pair{MyEnum::a, "a"}, ...};
//   };
// and get rawValue(), fromRawValue<MyEnum>() and allCases<MyEnum>() from it.
template <typename E>
struct RawValueTable;

template <typename E>
QString rawValue(E value)
{
    for (const auto &[entry, text] : RawValueTable<E>::entries) {
        if (entry == value) {
            return QString::fromUtf8(text);
        }
    }
    return {};
}

// Exact, case-sensitive match only.
template <typename E>
std::optional<E> fromRawValue(QStringView text)
{
    for (const auto &[entry, raw] : RawValueTable<E>::entries) {
        if (text == QString::fromUtf8(raw)) {
            return entry;
        }
    }
    return std::nullopt;
}

template <typename E>
constexpr auto allCases()
{
    constexpr auto &entries = RawValueTable<E>::entries;
    std::array<E, entries.size()> cases{};
    for (std::size_t i = 0; i < entries.size(); ++i) {
        cases[i] = entries[i].first;
    }
    return cases;
}
