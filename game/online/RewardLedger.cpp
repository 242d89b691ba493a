#include "game/online/RewardLedger.h"

#include <array>
#include <string>

#include "engine/log/Log.h"
#include "engine/prefs/Prefs.h"

namespace game {

namespace {

constexpr int kFirstCode = kRewardShopGems;
constexpr int kLastCode = kRewardWheelClaim;

std::array<RewardReceiver, kLastCode + 1>& Receivers() {
    static std::array<RewardReceiver, kLastCode + 1> receivers;
    return receivers;
}

bool IsCode(int code) {
    return code >= kFirstCode && code <= kLastCode;
}

// Clears the pending and the earned code; inside the payment's batch.
void ClearCodes() {
    engine::Prefs::SetInt(RewardLedger::kCallbackKey, kRewardNone);
    engine::Prefs::SetInt(RewardLedger::kEarnedKey, kRewardNone);
    engine::Prefs::DeleteKey(RewardLedger::kEarnedValueKey);
}

}  // namespace

void RewardLedger::SetReceiver(int code, RewardReceiver receiver) {
    if (!IsCode(code)) {
        engine::log::Warning("[Adverts] no reward code " + std::to_string(code));
        return;
    }
    Receivers()[static_cast<std::size_t>(code)] =
        receiver.pay ? std::move(receiver) : RewardReceiver{};
    RecoverEarned();
}

void RewardLedger::SetReceiver(int code, std::function<bool()> pay) {
    RewardReceiver receiver;
    receiver.pay = std::move(pay);
    SetReceiver(code, std::move(receiver));
}

bool RewardLedger::HasReceiver(int code) {
    return IsCode(code) && static_cast<bool>(Receivers()[static_cast<std::size_t>(code)].pay);
}

void RewardLedger::ClearReceivers() {
    Receivers().fill(RewardReceiver{});
}

int RewardLedger::PendingCode() {
    return engine::Prefs::GetInt(kCallbackKey, kRewardNone);
}

void RewardLedger::SetPendingCode(int code) {
    engine::Prefs::SetInt(kCallbackKey, code);
}

int RewardLedger::OnRewardReceived() {
    const int code = PendingCode();
    // Codes are tried in their order; only the one stored can match.
    for (int c = kFirstCode; c <= kLastCode; ++c) {
        if (c != code) {
            continue;
        }
        const RewardReceiver& receiver = Receivers()[static_cast<std::size_t>(c)];
        if (!receiver.pay) {
            return kRewardNone;  // nobody to pay in this run: the code stays
        }
        {
            // The reward is on record before any of it is paid.
            engine::PrefsBatch earned;
            engine::Prefs::SetInt(kEarnedKey, c);
            engine::Prefs::SetInt(kEarnedValueKey, receiver.value ? receiver.value() : 0);
        }
        bool paid = false;
        {
            engine::PrefsBatch payment;
            paid = receiver.pay();
            if (paid) {
                ClearCodes();
            } else {
                // The screen that asked is gone: the reward is dropped, its code stays.
                engine::Prefs::SetInt(kEarnedKey, kRewardNone);
                engine::Prefs::DeleteKey(kEarnedValueKey);
            }
        }
        return paid ? c : kRewardNone;
    }
    return kRewardNone;
}

int RewardLedger::RecoverEarned() {
    const int code = engine::Prefs::GetInt(kEarnedKey, kRewardNone);
    if (!IsCode(code)) {
        return kRewardNone;
    }
    const RewardReceiver& receiver = Receivers()[static_cast<std::size_t>(code)];
    if (!receiver.pay) {
        return kRewardNone;  // paid when its receiver registers
    }
    const int value = engine::Prefs::GetInt(kEarnedValueKey, 0);
    engine::PrefsBatch payment;
    if (receiver.recover) {
        receiver.recover(value);
    } else if (!receiver.pay()) {
        return kRewardNone;  // kept until the screen can take it
    }
    ClearCodes();
    engine::log::Info("[Adverts] paid the reward of code " + std::to_string(code) +
                      " earned before the game last stopped");
    return code;
}

}  // namespace game
