/*
 * Plays the part of an advert network with built-in pictures and texts, so the game can run its
 * advert flow without an outside SDK. A requested load waits in a queue, and Update counts it down
 * into either a held advert or a failure event. Show uses up a held advert and fills the one
 * showing state, which Update ages until Close clears it; the banner and medium rectangle follow a
 * separate path with their own timers. Results of showing, closing and initialising are queued and
 * delivered at the start of the next Update, while load results are raised directly from within
 * Update. Awake has to run first, as it builds the widgets the other methods switch on and off.
 */
#include "game/online/HouseAdNetwork.h"

#include <algorithm>
#include <array>
#include <cmath>

#include "engine/log/Log.h"
#include "engine/time/Time.h"
#include "game/data/SaveData.h"

namespace game {

using engine::AdFormat;
using engine::Color;
using engine::GameObject;
using engine::Vec2;

namespace {

// Above every screen, the missing-layout strips and the toasts.
constexpr int kSortingOrder = 5000;
// The placeholder ids of formats without a unit: a real network knows no such unit either.
constexpr const char* kUnsetUnitPrefix = "ENTER_";

// One house advert as plain text pointers, all to string literals. Only the headline goes through
// WithLevel, so a "{level}" mark in another field would appear as written.
struct Creative {
    const char* picture;
    const char* headline;
    const char* body;
    const char* action;
};

// What the house adverts promote, in turn; "{level}" becomes the next level's number.
constexpr std::array<Creative, 4> kCreatives{{
    {"Sprites/Character/skin_05/icon", "Fresh skins in the shop",
     "Quicker feet, tougher hides: unlock a new look with the gems you sneak away with.",
     "SEE SKINS"},
    {"Sprites/Icons/trophy", "Level {level} is waiting",
     "Every tenth level is a bonus map packed with guards. How far can you go unseen?", "PLAY NOW"},
    {"Sprites/Character/skin_11/icon", "Premium skins for a video",
     "Watch a few adverts and a premium skin is yours to keep, with its bonus.", "GET IT"},
    {"Sprites/Icons/chest", "Three keys, one prize box",
     "Pick up keys in the levels and open the prize box for a skin of the prize room.",
     "FIND KEYS"},
}};

// With equal anchors, size is the rectangle's own size. With anchors stretched from {0,0} to {1,1}
// it is the difference from the parent: {-60,-24} inside the 640 by 150 header leaves 580 by 126.
// Items fixed to an edge also pass a pivot on that edge, so position counts from there.
engine::RectTransform* Rect(GameObject* go, Vec2 anchorMin, Vec2 anchorMax, Vec2 position,
                            Vec2 size, Vec2 pivot = {0.5f, 0.5f}) {
    auto* rect = go->AddComponent<engine::RectTransform>();
    rect->anchorMin = anchorMin;
    rect->anchorMax = anchorMax;
    rect->anchoredPosition = position;
    rect->sizeDelta = size;
    rect->pivot = pivot;
    return rect;
}

GameObject* Child(GameObject* parent, const char* name) {
    return parent->world()->CreateObject(name, &parent->transform());
}

// Taps pass through unless raycast is set, so decoration does not block the button behind it. A
// null sprite leaves a plain block of colour. Aspect is kept only for unsliced sprites, because a
// sliced panel is meant to stretch to its rectangle.
engine::Image* AddImage(GameObject* go, const char* sprite, Color color = {1, 1, 1, 1},
                        bool sliced = false, bool raycast = false) {
    auto* image = go->AddComponent<engine::Image>();
    if (sprite != nullptr) {
        image->sprite = sprite;
    }
    image->color = color;
    image->type = sliced ? engine::ImageType::Sliced : engine::ImageType::Simple;
    image->raycastTarget = raycast;
    image->preserveAspect = !sliced && sprite != nullptr;
    return image;
}

engine::Text* AddText(GameObject* go, const std::string& text, int size, bool bold,
                      Color color = {1, 1, 1, 1}) {
    auto* label = go->AddComponent<engine::Text>();
    label->text = text;
    label->fontSize = size;
    label->maxSize = size;
    // Best fit shrinks long text down to half the wanted size but not below 12: 76 may go down to
    // 38 and 30 to 15.
    label->minSize = std::max(12, size / 2);
    label->bestFit = true;
    label->bold = bold;
    label->color = color;
    return label;
}

std::string WithLevel(const char* text) {
    std::string s = text;
    const std::string mark = "{level}";
    // Replaces the first mark only and returns text without one unchanged. With LevelUnlocked() at
    // 6, "Level {level} is waiting" becomes "Level 7 is waiting".
    if (const auto at = s.find(mark); at != std::string::npos) {
        s.replace(at, mark.size(), std::to_string(SaveData::LevelUnlocked() + 1));
    }
    return s;
}

}  // namespace

// Each default is the value the struct already has, so a missing setting changes nothing. Negative
// times are raised to 0; a load time of 0 completes in the next Update that counts it.
HouseAdsDef HouseAdsDef::FromSettings(const engine::Settings& settings) {
    HouseAdsDef def;
    def.failLoads = settings.GetBool("ads.house.failLoads", def.failLoads);
    def.failDisplays = settings.GetBool("ads.house.failDisplays", def.failDisplays);
    def.unreachable = settings.GetBool("ads.house.unreachable", def.unreachable);
    def.loadSeconds = static_cast<float>(
        std::max(0.0, settings.GetDouble("ads.house.loadSeconds", def.loadSeconds)));
    def.rewardedSeconds = static_cast<float>(
        std::max(0.0, settings.GetDouble("ads.house.rewardedSeconds", def.rewardedSeconds)));
    return def;
}

void HouseAdNetwork::Awake() {
    // A network installed earlier stays in charge; this one then still builds its widgets but is
    // not the current network.
    if (engine::AdNetwork::Current() == nullptr) {
        engine::AdNetwork::Install(this);
    }
    // UpdateAdViews reports events with the format stored in the view, so both must be set before
    // the first Update.
    bannerView.format = AdFormat::Banner;
    mrecView.format = AdFormat::MRec;
    Build();
}

void HouseAdNetwork::OnDestroy() {
    // Uninstalls only itself, so another network that took over is kept and no pointer to this
    // destroyed component stays installed.
    if (engine::AdNetwork::Current() == this) {
        engine::AdNetwork::Install(nullptr);
    }
}

// Reports are delivered in the order they were added, which is what puts a reward ahead of the
// close that follows it.
void HouseAdNetwork::Report(std::function<void()> report) {
    reports.push_back(std::move(report));
}

// The creative id uses the current creativeIndex, so Show must call this before it moves the index
// on for the id to match the picture displayed.
engine::AdInfo HouseAdNetwork::InfoOf(AdFormat format, const std::string& unit) const {
    engine::AdInfo info;
    info.adUnitId = unit;
    info.format = format;
    info.networkName = "House";
    info.placement = engine::AdFormatName(format);
    info.creativeId = "house-" + std::to_string(creativeIndex);
    info.revenue = 0;
    return info;
}

bool HouseAdNetwork::UnitKnown(const std::string& unit) const {
    // Searching backwards from position 0 can match only at the very start, making this a prefix
    // test: "ENTER_MREC_AD_UNIT_ID_HERE" is unknown, while an id with "ENTER_" further in would
    // pass.
    return !unit.empty() && unit.rfind(kUnsetUnitPrefix, 0) != 0;
}

void HouseAdNetwork::InitializeSdk() {
    // Queued rather than called at once, so the caller's InitializeSdk returns before its handler
    // starts requesting loads.
    Report([this] {
        initialized = true;
        if (events.sdkInitialized) {
            events.sdkInitialized();
        }
    });
}

void HouseAdNetwork::Load(AdFormat format, const std::string& adUnitId) {
    if (format == AdFormat::Banner || format == AdFormat::MRec) {
        return;  // views load themselves
    }
    // Together with the search below this keeps at most one held and one pending advert for a
    // format and unit, so repeated requests neither pile up nor restart the wait. Unknown units
    // are still queued and fail only when their time is up.
    if (IsReady(format, adUnitId)) {
        return;
    }
    for (const PendingLoad& load : loads) {
        if (load.format == format && load.unit == adUnitId) {
            return;
        }
    }
    loads.push_back({format, adUnitId, def.loadSeconds});
}

bool HouseAdNetwork::IsReady(AdFormat format, const std::string& adUnitId) const {
    return std::any_of(held.begin(), held.end(),
                       [&](const Held& h) { return h.format == format && h.unit == adUnitId; });
}

void HouseAdNetwork::FinishLoad(const PendingLoad& load) {
    engine::AdErrorInfo error;
    // The order decides which error is reported: an unreachable server hides an unknown unit, and
    // an unknown unit hides the forced lack of fill.
    if (def.unreachable) {
        error = {engine::AdErrorCode::NetworkError, "the advert server cannot be reached"};
    } else if (!UnitKnown(load.unit)) {
        error = {engine::AdErrorCode::AdLoadFailed, "no advert unit \"" + load.unit + "\""};
    } else if (def.failLoads) {
        error = {engine::AdErrorCode::NoFill, "no advert to fill the request"};
    } else {
        // Stored before the event is raised, so a handler that asks IsReady or calls Show at once
        // finds the advert.
        held.push_back({load.format, load.unit});
        if (events.loaded) {
            events.loaded(InfoOf(load.format, load.unit));
        }
        return;
    }
    if (events.loadFailed) {
        events.loadFailed(load.format, load.unit, error);
    }
}

void HouseAdNetwork::Show(AdFormat format, const std::string& adUnitId) {
    const engine::AdInfo info = InfoOf(format, adUnitId);
    // Failures go through the queue too, so displayFailed never arrives inside the caller's Show
    // call. The details are captured by value because the arguments are gone by the time the
    // report runs.
    auto fail = [this, info](engine::AdErrorCode code, std::string message) {
        Report([this, info, code, message] {
            if (events.displayFailed) {
                events.displayFailed({code, message}, info);
            }
        });
    };
    // Tested before the held adverts are searched, so a refused second Show does not use one up.
    if (showing.active) {
        fail(engine::AdErrorCode::FullscreenAdAlreadyShowing, "an advert is already showing");
        return;
    }
    const auto it = std::find_if(held.begin(), held.end(), [&](const Held& h) {
        return h.format == format && h.unit == adUnitId;
    });
    if (it == held.end()) {
        fail(engine::AdErrorCode::FullscreenAdNotReady, "no advert is ready");
        return;
    }
    held.erase(it);  // a shown (or failed) advert is used up
    if (def.failDisplays) {
        fail(engine::AdErrorCode::AdDisplayFailed, "the advert could not be displayed");
        return;
    }
    // Resetting the whole state brings elapsed back to 0 for the new advert.
    showing = {};
    showing.active = true;
    showing.info = info;
    showing.rewarded = format == AdFormat::Rewarded || format == AdFormat::RewardedInterstitial;
    // An interstitial becomes closable exactly when its duration ends. A rewarded advert longer
    // than the skip delay can be closed earlier, and it then ends without a reward.
    showing.duration = showing.rewarded ? def.rewardedSeconds : kInterstitialSeconds;
    // A rewarded advert shorter than the skip delay may be closed once it has paid.
    showing.closableAfter = showing.rewarded ? std::min(kRewardedCloseAfter, def.rewardedSeconds)
                                             : kInterstitialSeconds;
    // The picture is filled in before the index moves on, so the adverts run 0, 1, 2, 3 and then 0
    // again. Only a successful Show advances the turn.
    FillCreative();
    creativeIndex = (creativeIndex + 1) % static_cast<int>(kCreatives.size());
    if (GameObject* panel = fullscreen.Get()) {
        panel->SetActive(true);
        // Build creates the banner and rectangle after this panel under the same root, so it has
        // to move last to be drawn over them.
        panel->transform().SetAsLastSibling();
    }
    // A step of 0 sets the texts and buttons for the first frame, so nothing from the previous
    // advert is seen; it cannot cross the end of the duration and so cannot report a reward.
    UpdateShowing(0);
    Report([this, info] {
        if (events.displayed) {
            events.displayed(info);
        }
        if (events.revenuePaid) {
            events.revenuePaid(info);
        }
    });
}

float HouseAdNetwork::CountdownLeft() const {
    // Never negative, and 0 when nothing is showing, although elapsed keeps growing past the
    // duration until the advert is closed.
    return showing.active ? std::max(0.0f, showing.duration - showing.elapsed) : 0.0f;
}

void HouseAdNetwork::UpdateShowing(float dt) {
    if (!showing.active) {
        return;
    }
    const bool wasRunning = showing.elapsed < showing.duration;
    showing.elapsed += dt;
    const float left = CountdownLeft();
    const bool running = left > 0;
    // True only in the step that crosses the end, so the reward is reported once. With a duration
    // of 10 s, going from 9.99 to 10.01 reports it, and the next step already starts with
    // wasRunning false.
    if (showing.rewarded && wasRunning && !running) {
        const engine::AdInfo info = showing.info;
        Report([this, info] {
            if (events.rewardReceived) {
                events.rewardReceived({"Reward", 1}, info);
            }
        });
    }
    if (countdownText) {
        // Rounded up, so 4.2 s left reads 5 and 0 appears only when the time is really over.
        countdownText->SetText(std::to_string(static_cast<int>(std::ceil(left))));
    }
    if (countdown) {
        // The countdown and the close button occupy the same corner. As closableAfter never
        // exceeds the duration, exactly one of the two is active at a time.
        countdown->SetActive(running && showing.elapsed < showing.closableAfter);
    }
    if (closeButton) {
        closeButton->SetActive(showing.elapsed >= showing.closableAfter);
    }
    if (progress) {
        progress->SetActive(showing.rewarded);
    }
    if (progressFill) {
        // A duration of 0 counts as full, which avoids a division by zero.
        progressFill->SetFillAmount(showing.duration > 0 ? showing.elapsed / showing.duration : 1);
    }
    if (rewardLabel) {
        rewardLabel->SetText(running ? "Reward in " +
                                           std::to_string(static_cast<int>(std::ceil(left))) + " s"
                                     : "Reward earned!");
    }
}

void HouseAdNetwork::Close() {
    // The time limit is enforced here as well as by hiding the button, so a call from elsewhere
    // cannot end an advert early.
    if (!showing.active || showing.elapsed < showing.closableAfter) {
        return;
    }
    // Copied before the state is cleared, as the report needs the advert's details afterwards.
    // Once cleared, a new Show is accepted even before the hidden event has gone out.
    const engine::AdInfo info = showing.info;
    showing = {};
    if (fullscreen) {
        fullscreen->SetActive(false);
    }
    Report([this, info] {
        if (events.hidden) {
            events.hidden(info);
        }
    });
}

void HouseAdNetwork::Click() {
    if (!showing.active) {
        return;
    }
    const engine::AdInfo info = showing.info;
    // A click is only reported; the advert stays open and its timer runs on.
    Report([this, info] {
        if (events.clicked) {
            events.clicked(info);
        }
    });
}

// Returns nullptr for the full-screen formats, which have no view; callers rely on this to ignore
// them.
HouseAdNetwork::AdView* HouseAdNetwork::ViewOf(AdFormat format) {
    return format == AdFormat::Banner ? &bannerView
                                      : (format == AdFormat::MRec ? &mrecView : nullptr);
}

const HouseAdNetwork::AdView* HouseAdNetwork::ViewOf(AdFormat format) const {
    return format == AdFormat::Banner ? &bannerView
                                      : (format == AdFormat::MRec ? &mrecView : nullptr);
}

void HouseAdNetwork::CreateAdView(AdFormat format, const std::string& adUnitId,
                                  engine::AdViewPosition /*position*/) {
    // Both views sit at the bottom centre; the house network places nothing elsewhere.
    AdView* view = ViewOf(format);
    if (view == nullptr) {
        return;
    }
    // The wanted flag is deliberately absent from this reset: a ShowAdView made before creation
    // still counts, and the view appears as soon as it has loaded.
    view->unit = adUnitId;
    view->created = true;
    view->loaded = false;
    view->loading = true;
    view->retryIn = def.loadSeconds;
}

void HouseAdNetwork::ShowAdView(AdFormat format, const std::string& /*adUnitId*/) {
    // There is one view per format, so the format alone selects it and the unit id is ignored.
    // Before the view has loaded this records only the wish.
    if (AdView* view = ViewOf(format)) {
        view->wanted = true;
    }
    RefreshAdViews();
}

void HouseAdNetwork::HideAdView(AdFormat format, const std::string& /*adUnitId*/) {
    if (AdView* view = ViewOf(format)) {
        view->wanted = false;
    }
    RefreshAdViews();
}

bool HouseAdNetwork::IsAdViewShown(AdFormat format) const {
    const AdView* view = ViewOf(format);
    // Created, loaded and wanted are set independently and in varying order; the view is visible
    // only while all three hold.
    return view != nullptr && view->created && view->loaded && view->wanted;
}

void HouseAdNetwork::UpdateAdViews(float dt) {
    for (AdView* view : {&bannerView, &mrecView}) {
        // A loaded view is left alone from then on; it is not refreshed with new content.
        if (!view->created || view->loaded) {
            continue;
        }
        view->retryIn -= dt;
        if (view->retryIn > 0) {
            continue;
        }
        const engine::AdInfo info = InfoOf(view->format, view->unit);
        // These are the same conditions as for full-screen loads, but a failed view repeats its
        // own request after kAdViewRetrySeconds, so the receiver of loadFailed has no retry to
        // schedule.
        if (!def.unreachable && !def.failLoads && UnitKnown(view->unit)) {
            view->loaded = true;
            if (events.loaded) {
                events.loaded(info);
            }
        } else {
            // A unit the network does not know is not asked for again.
            view->retryIn = UnitKnown(view->unit) ? kAdViewRetrySeconds : 0;
            // Clearing created takes an unknown unit out of this loop for good, until CreateAdView
            // is called again; otherwise its retry time of 0 would fail it every frame.
            view->created = UnitKnown(view->unit);
            if (events.loadFailed) {
                events.loadFailed(view->format, view->unit,
                                  {def.unreachable ? engine::AdErrorCode::NetworkError
                                                   : engine::AdErrorCode::NoFill,
                                   "no banner to show"});
            }
        }
    }
    RefreshAdViews();
}

// Visibility is worked out afresh from the flags each time, so callers change a flag and then call
// this instead of switching the objects themselves.
void HouseAdNetwork::RefreshAdViews() {
    if (banner) {
        banner->SetActive(IsAdViewShown(AdFormat::Banner));
    }
    if (mrec) {
        mrec->SetActive(IsAdViewShown(AdFormat::MRec));
    }
}

void HouseAdNetwork::Update() {
    // Reports made while these run wait for the next frame, as the SDK's would.
    std::vector<std::function<void()>> due;
    // Handlers may add reports while they run. Swapping the list out first keeps that from
    // disturbing the loop below.
    due.swap(reports);
    for (auto& report : due) {
        report();
    }
    // Adverts run on real time: the game is paused underneath.
    const float dt = engine::Time::unscaledDeltaTime();
    // Finished loads are moved to their own list first, because the events raised by FinishLoad
    // may call Load, which appends to loads and would invalidate the iterator. Having left the
    // queue, a failed load can also be requested again from its handler.
    std::vector<PendingLoad> finished;
    for (auto it = loads.begin(); it != loads.end();) {
        it->remaining -= dt;
        if (it->remaining <= 0) {
            finished.push_back(*it);
            it = loads.erase(it);
        } else {
            ++it;
        }
    }
    for (const PendingLoad& load : finished) {
        FinishLoad(load);
    }
    // A reward earned in this step is queued after the reports above have run, so it reaches the
    // receiver in the next Update.
    UpdateShowing(dt);
    UpdateAdViews(dt);
}

void HouseAdNetwork::FillCreative() {
    // The index stays in range because Show wraps it at the size of the list.
    const Creative& c = kCreatives[static_cast<std::size_t>(creativeIndex)];
    if (picture) {
        picture->SetSprite(c.picture);
    }
    if (headline) {
        headline->SetText(WithLevel(c.headline));
    }
    if (body) {
        body->SetText(c.body);
    }
    if (cta) {
        cta->SetText(c.action);
    }
}

// Creates all widgets once, under this component's own object, and leaves the three adverts
// inactive; later code only toggles and fills them. The button handlers hold a Ref and test it, so
// a tap that arrives after this component is gone does nothing.
void HouseAdNetwork::Build() {
    engine::World& world = *gameObject().world();
    GameObject* root = world.CreateObject("House adverts", &transform());
    root->AddComponent<engine::RectTransform>()->SetFill();
    root->AddComponent<engine::Canvas>()->sortingOrder = kSortingOrder;
    const engine::Ref<HouseAdNetwork> self(this);

    // The full-screen advert: it takes every tap, so nothing underneath reacts.
    GameObject* screen = Child(root, "Fullscreen");
    screen->AddComponent<engine::RectTransform>()->SetFill();
    // The raycast flag is what makes this backdrop catch taps that miss the card.
    AddImage(screen, nullptr, {0.04f, 0.03f, 0.1f, 0.96f}, false, true);
    fullscreen = screen;

    GameObject* glow = Child(screen, "Glow");
    Rect(glow, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 260}, {1300, 1300});
    AddImage(glow, "Sprites/Fx/glow", {0.45f, 0.5f, 1.0f, 0.55f});

    GameObject* cardObject = Child(screen, "Card");
    Rect(cardObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 40}, {920, 1380});
    // The card takes the taps for everything on it, since its children are created without
    // raycast.
    AddImage(cardObject, "Sprites/UI/panel_blue", {1, 1, 1, 1}, true, true);
    auto* cardButton = cardObject->AddComponent<engine::Button>();
    cardButton->onClick.AddListener([self] {
        if (HouseAdNetwork* n = self.Get()) {
            n->Click();
        }
    });
    card = cardObject;

    GameObject* header = Child(cardObject, "Header");
    Rect(header, {0.5f, 1}, {0.5f, 1}, {0, 30}, {640, 150}, {0.5f, 1});
    AddImage(header, "Sprites/UI/panel_header", {1, 1, 1, 1}, true);
    GameObject* title = Child(header, "Title");
    Rect(title, {0, 0}, {1, 1}, {0, 4}, {-60, -24});
    AddText(title, "VANTREL", 76, true);

    GameObject* pictureObject = Child(cardObject, "Picture");
    Rect(pictureObject, {0.5f, 1}, {0.5f, 1}, {0, -470}, {520, 520});
    // A starting picture only; FillCreative replaces it before the panel is shown.
    picture = AddImage(pictureObject, kCreatives[0].picture);

    GameObject* headlineObject = Child(cardObject, "Headline");
    Rect(headlineObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -140}, {820, 120});
    headline = AddText(headlineObject, "", 64, true, {1, 0.86f, 0.3f, 1});

    GameObject* bodyObject = Child(cardObject, "Body");
    Rect(bodyObject, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, -290}, {800, 170});
    body = AddText(bodyObject, "", 40, false, {0.88f, 0.9f, 1, 1});

    GameObject* action = Child(cardObject, "Action");
    Rect(action, {0.5f, 0}, {0.5f, 0}, {0, 150}, {560, 170});
    // Drawn as a button but without a Button component: a tap here passes through to the card and
    // counts as its click.
    AddImage(action, "Sprites/UI/button_green", {1, 1, 1, 1}, true);
    GameObject* actionLabel = Child(action, "Label");
    Rect(actionLabel, {0, 0}, {1, 1}, {0, 8}, {-60, -40});
    cta = AddText(actionLabel, "", 60, true);

    // The badge every advert carries.
    GameObject* badge = Child(screen, "AdBadge");
    Rect(badge, {0, 1}, {0, 1}, {40, -50}, {150, 80}, {0, 1});
    AddImage(badge, "Sprites/UI/badge", {1, 0.8f, 0.2f, 1}, true);
    GameObject* badgeLabel = Child(badge, "Label");
    Rect(badgeLabel, {0, 0}, {1, 1}, {0, 2}, {-20, -16});
    AddText(badgeLabel, "AD", 44, true, {0.15f, 0.1f, 0.05f, 1});

    GameObject* countdownObject = Child(screen, "Countdown");
    Rect(countdownObject, {1, 1}, {1, 1}, {-110, -110}, {140, 140});
    AddImage(countdownObject, "Sprites/UI/button_round", {0.35f, 0.35f, 0.5f, 1});
    GameObject* countdownLabel = Child(countdownObject, "Seconds");
    Rect(countdownLabel, {0, 0}, {1, 1}, {0, 6}, {-30, -30});
    countdownText = AddText(countdownLabel, "5", 64, true);
    countdown = countdownObject;

    GameObject* close = Child(screen, "Close");
    Rect(close, {1, 1}, {1, 1}, {-110, -110}, {140, 140});
    // Placed exactly over the countdown, which UpdateShowing hides when this appears. Unlike the
    // countdown it needs the raycast flag to receive its tap.
    AddImage(close, "Sprites/UI/button_round", {1, 1, 1, 1}, false, true);
    GameObject* closeIcon = Child(close, "Icon");
    Rect(closeIcon, {0.5f, 0.5f}, {0.5f, 0.5f}, {0, 6}, {80, 80});
    AddImage(closeIcon, "Sprites/Icons/close");
    auto* closeTap = close->AddComponent<engine::Button>();
    closeTap->onClick.AddListener([self] {
        if (HouseAdNetwork* n = self.Get()) {
            n->Close();
        }
    });
    closeButton = close;

    // The rewarded advert's progress towards its reward.
    GameObject* progressObject = Child(screen, "Progress");
    Rect(progressObject, {0.5f, 0}, {0.5f, 0}, {0, 150}, {820, 150});
    GameObject* track = Child(progressObject, "Track");
    Rect(track, {0, 0}, {1, 0}, {0, 30}, {0, 56}, {0.5f, 0});
    AddImage(track, "Sprites/UI/progress_track", {1, 1, 1, 1}, true);
    GameObject* fill = Child(track, "Fill");
    fill->AddComponent<engine::RectTransform>()->SetFill();
    progressFill = AddImage(fill, "Sprites/UI/progress_fill_gold", {1, 1, 1, 1});
    // AddImage made this a simple picture that keeps its proportions. It must be a filled one for
    // the fill amount to show, and free of its aspect to cover the whole track.
    progressFill->type = engine::ImageType::Filled;
    progressFill->preserveAspect = false;
    progressFill->fillAmount = 0;
    GameObject* rewardText = Child(progressObject, "Label");
    Rect(rewardText, {0, 1}, {1, 1}, {0, 0}, {0, 70}, {0.5f, 1});
    rewardLabel = AddText(rewardText, "", 44, true);
    progress = progressObject;
    screen->SetActive(false);

    // The banner: a slim strip at the bottom centre.
    GameObject* strip = Child(root, "Banner");
    // The pivot at the bottom middle puts the strip's lower edge on the screen's edge at position
    // 0.
    Rect(strip, {0.5f, 0}, {0.5f, 0}, {0, 0}, {kBannerWidth, kBannerHeight}, {0.5f, 0});
    AddImage(strip, "Sprites/UI/panel_dark", {1, 1, 1, 1}, true, true);
    strip->AddComponent<engine::Button>()->onClick.AddListener([self] {
        // This click goes straight to the handler instead of through the report queue.
        if (HouseAdNetwork* n = self.Get(); n != nullptr && n->events.clicked) {
            n->events.clicked(n->InfoOf(AdFormat::Banner, n->bannerView.unit));
        }
    });
    GameObject* stripIcon = Child(strip, "Icon");
    Rect(stripIcon, {0, 0.5f}, {0, 0.5f}, {80, 0}, {110, 110});
    AddImage(stripIcon, "Sprites/Character/skin_05/icon");
    GameObject* stripText = Child(strip, "Text");
    // The text is 300 narrower than the strip and moved 40 to the right, leaving 190 on the left,
    // where the icon ends at 135, and 110 on the right, where the badge takes 100.
    Rect(stripText, {0, 0}, {1, 1}, {40, 0}, {-300, -30});
    AddText(stripText, "New skins every week!", 44, true);
    GameObject* stripBadge = Child(strip, "AdBadge");
    Rect(stripBadge, {1, 0.5f}, {1, 0.5f}, {-60, 0}, {80, 52});
    AddImage(stripBadge, "Sprites/UI/badge", {1, 0.8f, 0.2f, 1}, true);
    GameObject* stripBadgeLabel = Child(stripBadge, "Label");
    Rect(stripBadgeLabel, {0, 0}, {1, 1}, {0, 0}, {-10, -10});
    AddText(stripBadgeLabel, "AD", 30, true, {0.15f, 0.1f, 0.05f, 1});
    strip->SetActive(false);
    banner = strip;

    // The medium rectangle, above the bottom edge.
    GameObject* box = Child(root, "MRec");
    // It has the same anchor and pivot as the banner, so the two overlap when both are shown, with
    // this later sibling on top.
    Rect(box, {0.5f, 0}, {0.5f, 0}, {0, 0}, {kMRecWidth, kMRecHeight}, {0.5f, 0});
    AddImage(box, "Sprites/UI/panel_blue", {1, 1, 1, 1}, true, true);
    GameObject* boxPicture = Child(box, "Picture");
    Rect(boxPicture, {0.5f, 1}, {0.5f, 1}, {0, -250}, {360, 360});
    AddImage(boxPicture, "Sprites/Icons/chest");
    GameObject* boxText = Child(box, "Text");
    Rect(boxText, {0.5f, 0}, {0.5f, 0}, {0, 110}, {700, 120});
    AddText(boxText, "Open the prize box in Vantrel", 48, true);
    box->SetActive(false);
    mrec = box;
}

}  // namespace game
