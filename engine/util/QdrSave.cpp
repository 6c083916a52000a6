#include "engine/util/QdrSave.h"

#include "core/QdrClass.h"
#include "platform/core/Trace.h"
#include "platform/net/SharedObject.h"

QdrSave::QdrSave() = default;
QdrSave::~QdrSave() = default;

const QdrClass* QdrSave::get_qdrClass() const {
    return QdrClass::of<QdrSave>();
}

void QdrSave::destroy() {
    _sharedObject = nullptr;
    _name.reset();
    _data = nullptr;
    _onComplete = nullptr;
    _closeRequested = false;
    _lastFailure.clear();
}

bool QdrSave::bind(const std::string& name) {
    destroy();
    _name = name;
    try {
        _sharedObject = platform::SharedObject::getLocal(name);
    } catch (const platform::SharedObjectError& e) {
        destroy();
        // Every later flush of an unbound slot is refused without a word: say here that nothing will be
        // saved, once for this slot and cause.
        const std::string warning = "QdrSave: save slot \"" + name + "\" cannot be opened: " + e.what();
        if (warning != _lastOpenFailure) {
            _lastOpenFailure = warning;
            warn(warning);
        }
        return false;
    }
    _lastOpenFailure.clear();
    _data = &_sharedObject->get_data();
    return true;
}

void QdrSave::warn(const std::string& message) {
    platform::PosInfos info = platform::PosInfos::here();
    info.className = "quadrillo.util.QdrSave";
    platform::Trace::warn(message, info);
}

bool QdrSave::close(int minFileSize, Callback onComplete) {
    _closeRequested = true;
    return flush(minFileSize, std::move(onComplete));
}

bool QdrSave::flush(int /*minFileSize*/, Callback onComplete) {
    if (!checkBinding()) {
        return false;
    }
    _onComplete = std::move(onComplete);
    QdrSaveStatus result = QdrSaveStatus::PENDING;
    try {
        result = _sharedObject->flush() == platform::SharedObjectFlushStatus::FLUSHED
                     ? QdrSaveStatus::SUCCESS
                     : QdrSaveStatus::PENDING;
    } catch (const platform::SharedObjectError& e) {
        result = QdrSaveStatus::ERROR;
        // The tray flushes after every change: a lasting cause is told once, not at each flush.
        if (e.what() != _lastFailure) {
            _lastFailure = e.what();
            warn("QdrSave: save slot \"" + _name.value_or("") + "\" was not saved: " + _lastFailure);
        }
    }
    if (result == QdrSaveStatus::SUCCESS) {
        _lastFailure.clear();
    }
    return onDone(result);
}

bool QdrSave::erase() {
    if (!checkBinding()) {
        return false;
    }
    // Emptied in place: `data` stays attached to the store, so what is written afterwards is saved.
    _sharedObject->clear();
    return true;
}

bool QdrSave::onDone(QdrSaveStatus result) {
    bool success = result == QdrSaveStatus::SUCCESS;
    if (_onComplete) {
        // The callback may bind or destroy this slot; call a copy.
        Callback callback = _onComplete;
        callback(success);
    }
    if (_closeRequested) {
        destroy();
    }
    return success;
}
