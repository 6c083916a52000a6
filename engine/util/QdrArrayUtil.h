#pragma once

#include <cstddef>
#include <cstdint>
#include <optional>
#include <type_traits>
#include <vector>

/// List helpers, generic over the element type. Elements compare with ==: numbers by value, text by
/// content, references (Ref) by identity.
class QdrArrayUtil {
public:
    QdrArrayUtil() = delete;

    // Shortens to at most newLength; never grows; a negative length changes nothing.
    template <class T> static std::vector<T>& setLength(std::vector<T>& list, std::int32_t newLength) {
        if (newLength >= 0 && list.size() > static_cast<std::size_t>(newLength)) {
            list.resize(static_cast<std::size_t>(newLength));
        }
        return list;
    }

    template <class T> static std::vector<T> flatten2DArray(const std::vector<std::vector<T>>& rows) {
        std::vector<T> out;
        for (const std::vector<T>& row : rows) {
            out.insert(out.end(), row.begin(), row.end());
        }
        return out;
    }

    // Removes the first occurrence of element by moving the last element into its place (order not kept).
    template <class T, class U> static std::vector<T>& fastSplice(std::vector<T>& list, const U& element) {
        for (std::size_t i = 0; i < list.size(); ++i) {
            if (list[i] == element) {
                return swapAndPop(list, static_cast<std::int32_t>(i));
            }
        }
        return list;
    }

    // Overwrites list[index] with the last element and drops the last. An index outside the list
    // changes nothing.
    template <class T> static std::vector<T>& swapAndPop(std::vector<T>& list, std::int32_t index) {
        if (index < 0 || static_cast<std::size_t>(index) >= list.size()) {
            return list;
        }
        auto i = static_cast<std::size_t>(index);
        if (i != list.size() - 1) {
            list[i] = std::move(list.back());
        }
        list.pop_back();
        return list;
    }

    // Empties the list from the end; with recursive, elements that are lists are emptied the same way
    // before they go. An absent list is left alone.
    template <class T> static void clearArray(std::vector<T>* list, bool recursive = false) {
        if (list == nullptr) {
            return;
        }
        while (!list->empty()) {
            if constexpr (isVector<T>::value) {
                if (recursive) {
                    clearArray(&list->back(), true);
                }
            }
            list->pop_back();
        }
    }
    template <class T> static void clearArray(std::vector<T>& list, bool recursive = false) {
        clearArray(&list, recursive);
    }

    // Two absent lists are equal; absent and present are not.
    template <class T> static bool equals(const std::vector<T>* first, const std::vector<T>* second) {
        if (first == nullptr || second == nullptr) {
            return first == second;
        }
        if (first->size() != second->size()) {
            return false;
        }
        for (std::size_t i = 0; i < first->size(); ++i) {
            if (!((*first)[i] == (*second)[i])) {
                return false;
            }
        }
        return true;
    }
    template <class T> static bool equals(const std::vector<T>& first, const std::vector<T>& second) {
        return equals(&first, &second);
    }

    template <class T> static std::optional<T> last(const std::vector<T>* list) {
        if (list == nullptr || list->empty()) {
            return std::nullopt;
        }
        return list->back();
    }
    template <class T> static std::optional<T> last(const std::vector<T>& list) { return last(&list); }

    template <class T, class U> static bool contains(const std::vector<T>& list, const U& element) {
        for (const T& e : list) {
            if (e == element) {
                return true;
            }
        }
        return false;
    }

private:
    template <class T> struct isVector : std::false_type {};
    template <class T, class A> struct isVector<std::vector<T, A>> : std::true_type {};
};
