/*
 * Records a game session as a JSON document and plays it back to see whether it ends the same way.
 * SessionRecorder collects the starting state, then each frame's clock step and applied input, and
 * finally the saved data and a hash of the last picture. FormatRecording and ParseRecording turn
 * that into text and back, the parser refusing whatever playback could not follow. PlayRecording
 * restores the start in a fresh world and feeds it the same steps and input, and CompareOutcome
 * lists the differences. Prefs, Input and Random are shared by the whole process, so playback sets
 * them up before the world runs.
 */
#include "engine/replay/Replay.h"

#include <cmath>
#include <cstdio>
#include <fstream>
#include <memory>
#include <sstream>

#include <nlohmann/json.hpp>

#include "engine/core/Core.h"
#include "engine/net/HttpSystem.h"
#include "engine/render/Render.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

using nlohmann::json;

constexpr const char* kFormat = "vantrel-session";
constexpr double kMaxFrameSeconds = 3600;  // [s] a clock step beyond this is not a frame

// These words are stored in the files, so changing one makes existing recordings unreadable.
const char* KindName(InputEvent::Kind kind) {
    switch (kind) {
        case InputEvent::Kind::Down:
            return "down";
        case InputEvent::Kind::Move:
            return "move";
        case InputEvent::Kind::Up:
            return "up";
        case InputEvent::Kind::Key:
            return "key";
        case InputEvent::Kind::Text:
            return "text";
    }
    return "move";
}

std::optional<InputEvent::Kind> KindFromName(const std::string& name) {
    // Searching with KindName keeps reading and writing in step. A new kind must be added to this
    // list as well, or it would be written but refused on reading.
    for (const auto kind : {InputEvent::Kind::Down, InputEvent::Kind::Move, InputEvent::Kind::Up,
                            InputEvent::Kind::Key, InputEvent::Kind::Text}) {
        if (name == KindName(kind)) {
            return kind;
        }
    }
    return std::nullopt;
}

// The highest key number ParseRecording accepts; a key numbered above Tab could be written but not
// read back.
constexpr int kLastKey = static_cast<int>(Key::Tab);

const char* PrefsKindName(PrefsKind kind) {
    switch (kind) {
        case PrefsKind::Int:
            return "int";
        case PrefsKind::Float:
            return "float";
        case PrefsKind::Text:
            return "text";
    }
    return "int";
}

json PrefsToJson(const std::vector<PrefsEntry>& entries) {
    json out = json::array();
    for (const PrefsEntry& e : entries) {
        json row = {{"key", e.key}, {"kind", PrefsKindName(e.kind)}};
        if (e.kind == PrefsKind::Text) {
            row["value"] = e.text;
        } else if (e.kind == PrefsKind::Int) {
            // The number is held as a double and would be written as 5.0. The cast writes 5, which
            // the reader needs for the kind "int".
            row["value"] = static_cast<std::int64_t>(e.number);
        } else {
            row["value"] = e.number;
        }
        out.push_back(std::move(row));
    }
    return out;
}

// A reader that remembers the first thing wrong with the file, by its place in the file.
struct Reader {
    std::string error;

    // Returns false in every case, so a check can report and give up in one statement. Later
    // messages are ignored because they may only follow from the first.
    bool Fail(const std::string& where, const std::string& what) {
        if (error.empty()) {
            error = where + ": " + what;
        }
        return false;
    }

    // The pointer leads into the document and is good only while that lives. Null means the error
    // has already been noted, so callers just stop.
    const json* Member(const json& object, const char* name, const std::string& where) {
        const auto it = object.find(name);
        if (it == object.end()) {
            Fail(where, std::string("\"") + name + "\" is missing");
            return nullptr;
        }
        return &*it;
    }

    // Both bounds are inclusive, and `out` is left alone on failure.
    bool Integer(const json& object, const char* name, const std::string& where, std::int64_t low,
                 std::int64_t high, std::int64_t& out) {
        const json* v = Member(object, name, where);
        if (v == nullptr) {
            return false;
        }
        if (!v->is_number_integer()) {
            return Fail(where, std::string("\"") + name + "\" is not a whole number");
        }
        // A large unsigned value would turn negative as a signed one and be judged by the wrong
        // number. With a high of 8192, the value 18446744073709551615 becomes 8193 here and not
        // -1, and so fails as too large.
        const std::int64_t n =
            v->is_number_unsigned() && v->get<std::uint64_t>() > static_cast<std::uint64_t>(high)
                ? high + 1
                : v->get<std::int64_t>();
        if (n < low || n > high) {
            return Fail(where, std::string("\"") + name + "\" is out of range");
        }
        out = n;
        return true;
    }

    bool Number(const json& object, const char* name, const std::string& where, double& out) {
        const json* v = Member(object, name, where);
        if (v == nullptr) {
            return false;
        }
        if (!v->is_number() || !std::isfinite(v->get<double>())) {
            return Fail(where, std::string("\"") + name + "\" is not a number");
        }
        out = v->get<double>();
        return true;
    }

    bool Text(const json& object, const char* name, const std::string& where, std::string& out) {
        const json* v = Member(object, name, where);
        if (v == nullptr) {
            return false;
        }
        if (!v->is_string()) {
            return Fail(where, std::string("\"") + name + "\" is not a text");
        }
        out = v->get<std::string>();
        return true;
    }

    // Appends to `out` entry by entry, so a failure leaves the earlier ones in it; ParseRecording
    // then drops the whole recording. Errors carry the position, such as prefsAtStart[3].
    bool Prefs(const json& list, const std::string& where, std::vector<PrefsEntry>& out) {
        if (!list.is_array()) {
            return Fail(where, "is not a list");
        }
        for (std::size_t i = 0; i < list.size(); ++i) {
            const std::string at = where + "[" + std::to_string(i) + "]";
            const json& row = list[i];
            if (!row.is_object()) {
                return Fail(at, "is not an object");
            }
            PrefsEntry e;
            std::string kind;
            if (!Text(row, "key", at, e.key) || !Text(row, "kind", at, kind)) {
                return false;
            }
            const json* value = Member(row, "value", at);
            if (value == nullptr) {
                return false;
            }
            // The stated kind and the JSON type have to agree: "int" with 1.5 falls through to the
            // error at the end, while "float" also takes a plain 2. Whole numbers are held to 32
            // bits.
            if (kind == "int" && value->is_number_integer()) {
                std::int64_t n = 0;
                if (!Integer(row, "value", at, INT32_MIN, INT32_MAX, n)) {
                    return false;
                }
                e.kind = PrefsKind::Int;
                e.number = static_cast<double>(n);
            } else if (kind == "float" && value->is_number()) {
                e.kind = PrefsKind::Float;
                e.number = value->get<double>();
            } else if (kind == "text" && value->is_string()) {
                e.kind = PrefsKind::Text;
                e.text = value->get<std::string>();
            } else {
                return Fail(at, "the value does not fit the kind \"" + kind + "\"");
            }
            out.push_back(std::move(e));
        }
        return true;
    }
};

std::uint64_t Fnv1a(std::uint64_t hash, std::uint32_t word) {
    // Bytes go in from the lowest up, taken by shifting and not from memory, so the hash does not
    // depend on the machine's byte order: 0x11223344 is hashed as 44, 33, 22, 11.
    for (int i = 0; i < 4; ++i) {
        hash ^= (word >> (8 * i)) & 0xffu;
        hash *= 0x100000001b3ull;
    }
    return hash;
}

std::string Hex(std::uint64_t value) {
    // Sixteen digits and the terminator. Leading zeros are kept, so 255 gives 00000000000000ff,
    // and ParseRecording insists on that length for the frame hash.
    char text[17];
    std::snprintf(text, sizeof text, "%016llx", static_cast<unsigned long long>(value));
    return text;
}

// The check stored in a file: the hash of everything else in it, so that an edited file is
// told apart from a session that replays differently.
std::string ContentCheck(json doc) {
    // `doc` is a copy, so the caller keeps its "check". The compact dump lists members sorted by
    // name, which makes the hash independent of the file's spacing and member order; changed
    // values do alter it.
    doc.erase("check");
    std::uint64_t hash = 0xcbf29ce484222325ull;
    for (const unsigned char c : doc.dump()) {
        hash ^= c;
        hash *= 0x100000001b3ull;
    }
    return Hex(hash);
}

std::string Describe(const PrefsEntry& e) {
    std::ostringstream out;
    out << e.key << " = ";
    if (e.kind == PrefsKind::Text) {
        // The quotes tell the text "5" from the number 5 in a report.
        out << '"' << e.text << '"';
    } else {
        out << e.number;
    }
    return out.str();
}

}  // namespace

std::string FormatRecording(const Recording& r) {
    json events = json::array();
    for (const RecordedEvent& e : r.events) {
        json row = {{"frame", e.frame}, {"kind", KindName(e.event.kind)}};
        // Each kind stores just the fields it uses, and ParseRecording asks for the same ones: a
        // key number, a text, or a position for the three pointer kinds.
        switch (e.event.kind) {
            case InputEvent::Kind::Key:
                row["key"] = static_cast<int>(e.event.key);
                break;
            case InputEvent::Kind::Text:
                row["text"] = e.event.text;
                break;
            default:
                row["x"] = e.event.position.x;
                row["y"] = e.event.position.y;
                break;
        }
        events.push_back(std::move(row));
    }
    // Made an object from the start, so that a session without options writes {} and not null,
    // which the parser would refuse.
    json options = json::object();
    for (const auto& [name, value] : r.options) {
        options[name] = value;
    }
    // The frame count under "end" repeats the length of "frameSeconds", so that the parser can
    // compare the two.
    json doc = {
        {"format", kFormat},
        {"version", Recording::kVersion},
        {"seed", r.seed},
        {"screen", {{"width", r.width}, {"height", r.height}}},
        {"options", options},
        {"prefsAtStart", PrefsToJson(r.prefsAtStart)},
        {"frameSeconds", r.frameSeconds},
        {"events", events},
        {"end",
         {{"frames", r.frameSeconds.size()},
          {"prefs", PrefsToJson(r.prefsAtEnd)},
          {"lastFrameHash", r.lastFrameHash}}},
    };
    // Added last, because the hash has to cover all the other members.
    doc["check"] = ContentCheck(doc);
    return doc.dump(1) + "\n";
}

// The sections are read in turn, each only while no error is noted, so the first problem decides
// the message. Everything is gathered in a local Recording that reaches the result at the very
// end; a caller gets a complete recording or an error, never a part of one.
RecordingResult ParseRecording(const std::string& text) {
    RecordingResult result;
    json doc;
    try {
        doc = json::parse(text);
    } catch (const json::parse_error& e) {
        result.error = std::string("not a session recording (") + e.what() + ")";
        return result;
    }
    Reader read;
    Recording r;
    std::string format;
    std::int64_t version = 0;
    if (!doc.is_object()) {
        result.error = "not a session recording (the file holds no object)";
        return result;
    }
    // Format, version and check are tested in this order so that the message fits: a different
    // kind of JSON file is named as such, and a file of another version is reported by its version
    // before its contents are judged.
    if (!read.Text(doc, "format", "the file", format)) {
        result.error = read.error;
        return result;
    }
    if (format != kFormat) {
        result.error = "not a session recording (format \"" + format + "\")";
        return result;
    }
    read.Integer(doc, "version", "the file", 1, 1000, version);
    if (read.error.empty() && version != Recording::kVersion) {
        read.Fail("the file", "version " + std::to_string(version) +
                                  " is not one this game reads (it reads version " +
                                  std::to_string(Recording::kVersion) + ")");
    }
    if (read.error.empty()) {
        std::string check;
        if (read.Text(doc, "check", "the file", check) && check != ContentCheck(doc)) {
            read.Fail("the file",
                      "it was changed after it was recorded (its check does not match)");
        }
    }
    if (read.error.empty()) {
        const json* s = read.Member(doc, "seed", "the file");
        // The seed is read without Integer because it may use all 64 unsigned bits, more than a
        // signed value holds. Negative numbers are refused.
        if (s != nullptr && !s->is_number_unsigned() &&
            !(s->is_number_integer() && s->get<std::int64_t>() >= 0)) {
            read.Fail("the file", "\"seed\" is not a whole number of 0 or more");
        } else if (s != nullptr) {
            r.seed = s->get<std::uint64_t>();
        }
    }
    if (read.error.empty()) {
        const json* screen = read.Member(doc, "screen", "the file");
        std::int64_t w = 0;
        std::int64_t h = 0;
        // Integer notes its own errors from inside this condition, so only a screen that is no
        // object is left to report below.
        if (screen != nullptr && screen->is_object() &&
            read.Integer(*screen, "width", "screen", 16, 8192, w) &&
            read.Integer(*screen, "height", "screen", 16, 8192, h)) {
            r.width = static_cast<int>(w);
            r.height = static_cast<int>(h);
        } else if (screen != nullptr && !screen->is_object()) {
            read.Fail("screen", "is not an object");
        }
    }
    if (read.error.empty()) {
        const json* options = read.Member(doc, "options", "the file");
        if (options != nullptr && !options->is_object()) {
            read.Fail("options", "is not an object");
        } else if (options != nullptr) {
            for (const auto& [name, value] : options->items()) {
                if (!value.is_number_integer()) {
                    read.Fail("options", "\"" + name + "\" is not a whole number");
                    break;
                }
                r.options[name] = value.get<std::int64_t>();
            }
        }
    }
    if (read.error.empty()) {
        if (const json* prefs = read.Member(doc, "prefsAtStart", "the file")) {
            read.Prefs(*prefs, "prefsAtStart", r.prefsAtStart);
        }
    }
    if (read.error.empty()) {
        const json* steps = read.Member(doc, "frameSeconds", "the file");
        if (steps != nullptr && !steps->is_array()) {
            read.Fail("frameSeconds", "is not a list");
        } else if (steps != nullptr) {
            for (std::size_t i = 0; i < steps->size(); ++i) {
                const json& v = (*steps)[i];
                // The type test must stay first: asking the library for a double from a text would
                // throw. The first bad step ends the loop.
                if (!v.is_number() || !std::isfinite(v.get<double>()) || v.get<double>() < 0 ||
                    v.get<double>() > kMaxFrameSeconds) {
                    read.Fail("frameSeconds[" + std::to_string(i) + "]",
                              "is not a clock step of 0 to 3600 seconds");
                    break;
                }
                r.frameSeconds.push_back(v.get<double>());
            }
        }
    }
    // The clock steps define how many frames there are, so they have to be read before the events,
    // whose frame numbers are checked against this count.
    const auto frames = static_cast<std::int64_t>(r.frameSeconds.size());
    if (read.error.empty()) {
        const json* events = read.Member(doc, "events", "the file");
        if (events != nullptr && !events->is_array()) {
            read.Fail("events", "is not a list");
        } else if (events != nullptr) {
            std::int64_t previous = 0;
            for (std::size_t i = 0; i < events->size() && read.error.empty(); ++i) {
                const std::string at = "events[" + std::to_string(i) + "]";
                const json& row = (*events)[i];
                if (!row.is_object()) {
                    read.Fail(at, "is not an object");
                    break;
                }
                RecordedEvent e;
                std::string kind;
                // The previous event's frame is the lower bound, so frames may repeat but not go
                // back. With three clock steps, 0, 2, 2 passes, while 0, 2, 1 and a frame of 3
                // fail; with no steps every event fails. PlayRecording walks the list once and
                // would stop at an event out of order.
                if (!read.Integer(row, "frame", at, previous, frames - 1, e.frame) ||
                    !read.Text(row, "kind", at, kind)) {
                    // Of the two reads above only the frame has a range, so this message can be
                    // replaced by one that explains the order.
                    if (read.error.find("out of range") != std::string::npos) {
                        read.error = at + ": the frame is out of order or past the last frame";
                    }
                    break;
                }
                previous = e.frame;
                const auto k = KindFromName(kind);
                if (!k) {
                    read.Fail(at, "unknown kind \"" + kind + "\"");
                    break;
                }
                e.event.kind = *k;
                if (*k == InputEvent::Kind::Key) {
                    std::int64_t key = 0;
                    if (read.Integer(row, "key", at, 0, kLastKey, key)) {
                        e.event.key = static_cast<Key>(key);
                    }
                } else if (*k == InputEvent::Kind::Text) {
                    read.Text(row, "text", at, e.event.text);
                } else {
                    double x = 0;
                    double y = 0;
                    if (read.Number(row, "x", at, x) && read.Number(row, "y", at, y)) {
                        // Positions were floats when written, so narrowing them again gives back
                        // the recorded values exactly.
                        e.event.position = {static_cast<float>(x), static_cast<float>(y)};
                    }
                }
                r.events.push_back(std::move(e));
            }
        }
    }
    if (read.error.empty()) {
        const json* end = read.Member(doc, "end", "the file");
        std::int64_t endFrames = 0;
        if (end != nullptr && !end->is_object()) {
            read.Fail("end", "is not an object");
        } else if (end != nullptr && read.Integer(*end, "frames", "end", 0, INT64_MAX, endFrames)) {
            // Catches a list of steps that is shorter or longer than the session it claims to
            // hold.
            if (endFrames != frames) {
                read.Fail("end", "says " + std::to_string(endFrames) + " frames but the file has " +
                                     std::to_string(frames) + " clock steps");
            } else if (const json* prefs = read.Member(*end, "prefs", "end")) {
                if (read.Prefs(*prefs, "end.prefs", r.prefsAtEnd) &&
                    read.Text(*end, "lastFrameHash", "end", r.lastFrameHash)) {
                    // FrameHash writes lower-case digits and CompareOutcome compares the hashes as
                    // text, so capitals are refused here and not left to show up as a difference.
                    const bool hex =
                        r.lastFrameHash.size() == 16 &&
                        r.lastFrameHash.find_first_not_of("0123456789abcdef") == std::string::npos;
                    if (!hex) {
                        read.Fail("end", "\"lastFrameHash\" is not 16 hex digits");
                    }
                }
            }
        }
    }
    if (!read.error.empty()) {
        result.error = read.error;
        return result;
    }
    result.recording = std::move(r);
    return result;
}

RecordingResult ReadRecording(const std::string& path) {
    // Binary mode hands the parser the file's bytes unchanged on every platform.
    std::ifstream in(path, std::ios::binary);
    if (!in) {
        RecordingResult result;
        result.error = path + ": cannot be read";
        return result;
    }
    std::ostringstream text;
    text << in.rdbuf();
    RecordingResult result = ParseRecording(text.str());
    if (!result) {
        // ParseRecording knows only the text, so the path is put in front of its message here.
        result.error = path + ": " + result.error;
    }
    return result;
}

bool WriteRecording(const std::string& path, const Recording& recording, std::string& error) {
    // Binary mode keeps the line ends as FormatRecording made them. Opening empties a file that
    // already exists.
    std::ofstream out(path, std::ios::binary | std::ios::trunc);
    if (out) {
        out << FormatRecording(recording);
    }
    if (!out) {
        error = path + ": cannot be written";
        return false;
    }
    return true;
}

std::string FrameHash(const RenderSystem& render) {
    const Vec2 size = render.ScreenSize();
    std::uint64_t hash = 0xcbf29ce484222325ull;
    // Row by row from the top, left to right. The order is part of the result: another one would
    // change the hashes and no stored recording would match any more.
    for (int y = 0; y < static_cast<int>(size.y); ++y) {
        for (int x = 0; x < static_cast<int>(size.x); ++x) {
            hash = Fnv1a(hash, render.PixelAt(x, y));
        }
    }
    return Hex(hash);
}

// The screen size and saved data are taken at construction, so the recorder has to exist before
// the first recorded frame changes anything. Options are only stored here; PlayRecording passes
// them to its boot function.
SessionRecorder::SessionRecorder(World& world, std::uint64_t seed,
                                 std::map<std::string, std::int64_t> options)
    : world(world) {
    recording.seed = seed;
    recording.options = std::move(options);
    const Vec2 screen = world.GetSystem<RenderSystem>().ScreenSize();
    recording.width = static_cast<int>(screen.x);
    recording.height = static_cast<int>(screen.y);
    recording.prefsAtStart = Prefs::Entries();
    // Answers from the network could differ from run to run and are not recorded, so the session
    // runs offline, as PlayRecording does.
    world.GetSystem<HttpSystem>().client().SetOffline(true);
}

void SessionRecorder::BeforeFrame(double seconds) {
    // A negative step is stored as 0, since the parser refuses anything below that; NaN fails the
    // comparison and becomes 0 too.
    recording.frameSeconds.push_back(seconds > 0 ? seconds : 0);
}

void SessionRecorder::AfterFrame() {
    // Frames count from 0, as in PlayRecording. BeforeFrame must have run for this frame, because
    // the step it adds gives the frame its number.
    const std::int64_t frame = frames() - 1;
    for (const InputEvent& e : Input::AppliedThisFrame()) {
        recording.events.push_back({frame, e});
    }
}

Recording SessionRecorder::Finish() {
    recording.prefsAtEnd = Prefs::Entries();
    RenderSystem& render = world.GetSystem<RenderSystem>();
    // Playback hashes an offscreen picture, so a session shown in a window is drawn once more
    // offscreen at the recorded size; otherwise the two hashes would come from different backends.
    // The render system stays offscreen afterwards, so this belongs at the end of a session.
    if (render.backend() != RenderBackend::Offscreen) {
        RendererDef def;
        def.backend = RenderBackend::Offscreen;
        def.width = recording.width;
        def.height = recording.height;
        render.Init(def);
        render.Render();
    }
    recording.lastFrameHash = FrameHash(render);
    return recording;
}

ReplayOutcome PlayRecording(const Recording& recording, const ReplayBoot& boot) {
    // Saved data, seed and input are set before the world exists, so that whatever the boot
    // function reads is already the recorded start.
    Prefs::OpenInMemory();
    for (const PrefsEntry& e : recording.prefsAtStart) {
        Prefs::Store().Set(e);
    }
    Random::Shared().Seed(recording.seed);
    Input::Reset();
    ReplayOutcome outcome;
    {
        auto owned = std::make_unique<VirtualClock>();
        // The world takes ownership of the clock, but the loop still has to advance it. The
        // pointer is valid until the world ends with this block.
        VirtualClock* clock = owned.get();
        World world(std::move(owned));
        RendererDef def;
        def.backend = RenderBackend::Offscreen;
        def.width = recording.width;
        def.height = recording.height;
        // Done before booting, so that the game starts with the recorded screen size and no
        // network.
        world.GetSystem<RenderSystem>().Init(def);
        world.GetSystem<HttpSystem>().client().SetOffline(true);
        boot(world, recording.options);
        std::size_t next = 0;
        for (std::size_t frame = 0; frame < recording.frameSeconds.size(); ++frame) {
            // Events go in before the step of their own frame. With events on frames 0, 2 and 2,
            // frame 1 gets none and frame 2 gets both, in recorded order. Frames never go down in
            // a parsed recording, so one index is enough.
            while (next < recording.events.size() &&
                   recording.events[next].frame == static_cast<std::int64_t>(frame)) {
                Input::Inject(recording.events[next].event);
                ++next;
            }
            // The clock moves by the recorded step and not by real time, so playback can run at
            // any speed with the same result.
            clock->Advance(recording.frameSeconds[frame]);
            world.Step();
        }
        outcome.frames = static_cast<std::int64_t>(recording.frameSeconds.size());
        // The results are taken inside the block because the render system goes with the world.
        outcome.prefsAtEnd = Prefs::Entries();
        outcome.lastFrameHash = FrameHash(world.GetSystem<RenderSystem>());
    }
    // Clears what the playback injected, so that it does not reach whoever uses Input next.
    Input::Reset();
    return outcome;
}

// An empty result means that both ends agree. Entries are matched by key, so their order does not
// matter and the report is sorted; should a key occur twice, its last entry counts. The maps point
// into the two arguments and copy nothing.
std::string CompareOutcome(const Recording& recording, const ReplayOutcome& outcome) {
    std::ostringstream out;
    std::map<std::string, const PrefsEntry*> recorded;
    std::map<std::string, const PrefsEntry*> replayed;
    for (const PrefsEntry& e : recording.prefsAtEnd) {
        recorded[e.key] = &e;
    }
    for (const PrefsEntry& e : outcome.prefsAtEnd) {
        replayed[e.key] = &e;
    }
    for (const auto& [key, e] : recorded) {
        const auto it = replayed.find(key);
        if (it == replayed.end()) {
            out << "saved data: " << key << " was recorded (" << Describe(*e)
                << ") but the replay has none\n";
        } else if (!(*it->second == *e)) {
            out << "saved data: recorded " << Describe(*e) << ", replayed " << Describe(*it->second)
                << "\n";
        }
    }
    // The first pass has covered the keys both sides share, so this one reports only those the
    // replay added.
    for (const auto& [key, e] : replayed) {
        if (recorded.find(key) == recorded.end()) {
            out << "saved data: the replay has " << Describe(*e) << ", the recording none\n";
        }
    }
    if (outcome.lastFrameHash != recording.lastFrameHash) {
        out << "last frame: recorded " << recording.lastFrameHash << ", replayed "
            << outcome.lastFrameHash << "\n";
    }
    return out.str();
}

}  // namespace engine
