#pragma once

#include "core/QdrRefCounted.h"
#include "core/Ref.h"
#include "engine/util/IQdrDestroyable.h"

#include <nlohmann/json_fwd.hpp>

#include <functional>
#include <optional>
#include <string>

class QdrClass;
namespace platform {
class SharedObject;
}

// The outcome of a flush.
enum class QdrSaveStatus { SUCCESS, PENDING, ERROR };

/// A named slot of persistent settings kept by the platform's shared-object store. While bound, `data` is
/// the store's own record: what is written into it is what the next flush saves. Game thread only; the
/// store's flush is synchronous, so the completion callback runs before flush returns.
class QdrSave : public QdrRefCounted, public IQdrDestroyable {
public:
    using Callback = std::function<void(bool)>;

    QdrSave();
    ~QdrSave() override;
    void construct() {}

    // Unbinds without writing anything.
    void destroy() override;
    // Opens the slot `name`; false (and unbound) when the store cannot open it, with one warning naming
    // the slot and the cause, repeated only when either changes or after a good bind.
    bool bind(const std::string& name);
    // Flushes, then unbinds once that flush is done.
    bool close(int minFileSize = 0, Callback onComplete = nullptr);
    // Writes `data`; true when the store reports it written. A store error gives false and one warning
    // naming the slot and the cause, repeated only when the cause changes or after a good flush. The
    // minimum size is accepted and not used.
    bool flush(int minFileSize = 0, Callback onComplete = nullptr);
    // Removes the saved copy and empties `data`, which stays the store's record (so later writes into it
    // are saved by later flushes).
    bool erase();
    bool onDone(QdrSaveStatus result);
    bool checkBinding() const noexcept { return static_cast<bool>(_sharedObject); }

    // The slot's record, or null when unbound.
    nlohmann::json* get_data() const noexcept { return _data; }
    const std::optional<std::string>& get_name() const noexcept { return _name; }

    const QdrClass* get_qdrClass() const override;

private:
    nlohmann::json* _data = nullptr;
    std::optional<std::string> _name;
    qdr::Ref<platform::SharedObject> _sharedObject;
    Callback _onComplete;
    bool _closeRequested = false;
    static void warn(const std::string& message);

    // The error of the last failed flush, already warned of; empty after a good one.
    std::string _lastFailure;
    // The warning of the last failed bind; kept by `destroy`, emptied by a good bind.
    std::string _lastOpenFailure;
};
