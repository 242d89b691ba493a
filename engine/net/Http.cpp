/*
 * Runs HTTP requests in the background of a game loop on one libcurl multi handle, with the
 * library itself loaded at run time. Send records a transfer and queues it with curl, and Poll
 * moves the data, collects what finished, was refused or ran out of time, and then calls the
 * callbacks. Callbacks run only inside Poll, so a request that fails at once is still reported
 * later, not from within Send. Transfers are owned by a map keyed by request id, and curl holds
 * raw pointers to them, so their handles must be released before they are destroyed.
 */
#include "engine/net/Http.h"

#include <curl/curl.h>
#include <dlfcn.h>

#include <algorithm>
#include <cctype>
#include <cstdio>
#include <map>
#include <mutex>

#include "engine/log/Log.h"
#include "engine/time/Time.h"

namespace engine {

namespace {

// The libcurl functions the client calls.
// clang-format off
#define VANTREL_CURL_FUNCTIONS(X) \
    X(curl_global_init) \
    X(curl_easy_init) \
    X(curl_easy_setopt) \
    X(curl_easy_getinfo) \
    X(curl_easy_strerror) \
    X(curl_easy_cleanup) \
    X(curl_slist_append) \
    X(curl_slist_free_all) \
    X(curl_multi_init) \
    X(curl_multi_cleanup) \
    X(curl_multi_add_handle) \
    X(curl_multi_remove_handle) \
    X(curl_multi_perform) \
    X(curl_multi_info_read) \
    X(curl_multi_poll)
// clang-format on

// libcurl with the many libraries it needs (TLS, compression, name lookup, ...) is loaded when
// the first request goes out rather than with the program, whose start it would slow by
// several milliseconds.
struct CurlLibrary {
// Each listed function becomes a pointer member of the same name and type as curl's own, so a call
// reads as usual but goes through the loaded library.
#define VANTREL_CURL_MEMBER(name) decltype(&::name) name = nullptr;
    VANTREL_CURL_FUNCTIONS(VANTREL_CURL_MEMBER)
#undef VANTREL_CURL_MEMBER
    std::string error;  // why it could not be loaded; empty when it was
};

// Reports failure through `error` instead of throwing. Callers must check it before using any
// pointer, since some may be null.
CurlLibrary LoadCurl() {
    CurlLibrary lib;
    // RTLD_NOW resolves the library's symbols here, so a broken installation fails at this call
    // and not in the middle of a request; RTLD_LOCAL keeps its symbols from serving other
    // libraries.
    void* handle = ::dlopen("libcurl.so.4", RTLD_NOW | RTLD_LOCAL);
    if (handle == nullptr) {
        const char* why = ::dlerror();
        lib.error = std::string("cannot load libcurl: ") + (why != nullptr ? why : "unknown");
        return lib;
    }
// Only the first missing function is named in the error; the look-ups after it still run.
#define VANTREL_CURL_LOOK_UP(name)                                                     \
    lib.name = reinterpret_cast<decltype(&::name)>(::dlsym(handle, #name));            \
    if (lib.name == nullptr && lib.error.empty()) {                                    \
        lib.error = "the loaded libcurl has no " #name " (a newer libcurl is needed)"; \
    }
    VANTREL_CURL_FUNCTIONS(VANTREL_CURL_LOOK_UP)
#undef VANTREL_CURL_LOOK_UP
    if (lib.error.empty()) {
        // Skipped when any look-up failed, as this very pointer could be null.
        lib.curl_global_init(CURL_GLOBAL_DEFAULT);
    }
    return lib;  // the library stays loaded to the end of the process
}

// The library, loaded on first use (from any thread).
const CurlLibrary& Curl() {
    // C++ runs this initializer once, and other threads arriving meanwhile wait for it. A request
    // sent while the preload thread is still loading therefore blocks until the library is ready
    // instead of loading it again.
    static const CurlLibrary lib = LoadCurl();
    return lib;
}

}  // namespace

// Starts the load on a thread of its own, so that the first request usually finds the library
// ready. A load error is kept in the shared object and shows up when a request is sent.
HttpLibraryPreload::HttpLibraryPreload() : thread([] { Curl(); }) {}

HttpLibraryPreload::~HttpLibraryPreload() {
    // A std::thread destroyed while still joinable ends the program, so a load in progress is
    // waited for.
    if (thread.joinable()) {
        thread.join();
    }
}

namespace {

bool HasLineBreak(std::string_view text) {
    return text.find_first_of("\r\n") != std::string_view::npos;
}

// Only `text` is folded to lower case, so `prefix` has to be given in lower case.
bool StartsWithNoCase(std::string_view text, std::string_view prefix) {
    if (text.size() < prefix.size()) {
        return false;
    }
    for (size_t i = 0; i < prefix.size(); ++i) {
        if (std::tolower(static_cast<unsigned char>(text[i])) != prefix[i]) {
            return false;
        }
    }
    return true;
}

bool EqualsNoCase(std::string_view a, std::string_view b) {
    // The sizes are compared first because std::equal would otherwise read past the end of a
    // shorter `b`.
    return a.size() == b.size() && std::equal(a.begin(), a.end(), b.begin(), [](char x, char y) {
               return std::tolower(static_cast<unsigned char>(x)) ==
                      std::tolower(static_cast<unsigned char>(y));
           });
}

const char* MethodName(HttpMethod method) {
    switch (method) {
        case HttpMethod::Get:
            return "GET";
        case HttpMethod::Post:
            return "POST";
        case HttpMethod::Put:
            return "PUT";
    }
    return "GET";
}

// Groups curl's codes into the few kinds a caller can act on. The write error that OnBody provokes
// would land in Other, which is why Finish looks at `tooLarge` before coming here.
HttpError ErrorOf(CURLcode code) {
    switch (code) {
        case CURLE_OK:
            return HttpError::None;
        case CURLE_OPERATION_TIMEDOUT:
            return HttpError::Timeout;
        case CURLE_COULDNT_CONNECT:
        case CURLE_COULDNT_RESOLVE_HOST:
        case CURLE_COULDNT_RESOLVE_PROXY:
            return HttpError::Connect;
        case CURLE_PEER_FAILED_VERIFICATION:
        case CURLE_SSL_CONNECT_ERROR:
        case CURLE_SSL_CERTPROBLEM:
        case CURLE_SSL_CIPHER:
        case CURLE_SSL_CACERT_BADFILE:
        case CURLE_SSL_ISSUER_ERROR:
        case CURLE_SSL_PINNEDPUBKEYNOTMATCH:
        case CURLE_SSL_INVALIDCERTSTATUS:
            return HttpError::Tls;
        case CURLE_PARTIAL_FILE:
        case CURLE_RECV_ERROR:
        case CURLE_GOT_NOTHING:
        case CURLE_BAD_CONTENT_ENCODING:
            return HttpError::Truncated;
        case CURLE_UNSUPPORTED_PROTOCOL:
        case CURLE_URL_MALFORMAT:
            return HttpError::BadRequest;
        default:
            return HttpError::Other;
    }
}

}  // namespace

const char* HttpErrorName(HttpError error) {
    switch (error) {
        case HttpError::None:
            return "none";
        case HttpError::HttpStatus:
            return "HTTP error status";
        case HttpError::Timeout:
            return "time-out";
        case HttpError::Connect:
            return "cannot connect";
        case HttpError::Tls:
            return "TLS verification failed";
        case HttpError::TooLarge:
            return "reply too large";
        case HttpError::Truncated:
            return "reply cut short";
        case HttpError::NotText:
            return "reply is not UTF-8 text";
        case HttpError::BadRequest:
            return "bad request";
        case HttpError::Other:
            return "transfer failed";
    }
    return "transfer failed";
}

// Ignores case in the name and returns the first match when a header is repeated. A missing header
// and one with an empty value both give an empty string.
std::string HttpResponse::Header(std::string_view name) const {
    for (const auto& [key, value] : headers) {
        if (EqualsNoCase(key, name)) {
            return value;
        }
    }
    return {};
}

// Decodes each sequence and checks the resulting code point. For E2 82 AC the lead byte gives 2,
// the next byte 0x82, the last 0x20AC, which is accepted. Empty text is valid.
bool IsValidUtf8(std::string_view text) {
    size_t i = 0;
    const size_t n = text.size();
    while (i < n) {
        const unsigned char c = static_cast<unsigned char>(text[i]);
        if (c < 0x80) {
            ++i;
            continue;
        }
        int extra;
        uint32_t code;
        if (c >= 0xC2 && c <= 0xDF) {
            extra = 1;
            code = c & 0x1F;
        } else if (c >= 0xE0 && c <= 0xEF) {
            extra = 2;
            code = c & 0x0F;
        } else if (c >= 0xF0 && c <= 0xF4) {
            extra = 3;
            code = c & 0x07;
        } else {
            return false;  // continuation byte, overlong lead (C0, C1) or past F4
        }
        // The last byte needed is at i + extra, which must be below n: a three-byte sequence at 0
        // needs n of at least 3.
        if (i + static_cast<size_t>(extra) >= n) {
            return false;  // the sequence runs past the end
        }
        for (int k = 1; k <= extra; ++k) {
            const unsigned char cc = static_cast<unsigned char>(text[i + static_cast<size_t>(k)]);
            if ((cc & 0xC0) != 0x80) {
                return false;
            }
            code = (code << 6) | (cc & 0x3F);
        }
        // Refuses code points written longer than needed (E0 80 80 decodes to 0), values past the
        // Unicode range, and the surrogates, such as ED A0 80, which decodes to 0xD800.
        if ((extra == 2 && code < 0x800) || (extra == 3 && code < 0x10000) || code > 0x10FFFF ||
            (code >= 0xD800 && code <= 0xDFFF)) {
            return false;
        }
        i += static_cast<size_t>(extra) + 1;
    }
    return true;
}

// Drops the query and fragment, which may carry keys or personal data: "/a?b=1" becomes "/a". With
// neither present `cut` is npos and the whole text is kept.
std::string UrlForLog(std::string_view url) {
    const size_t cut = url.find_first_of("?#");
    return std::string(url.substr(0, cut));
}

struct HttpClient::Impl {
    // One request from Send to its callback. Curl keeps the addresses of this object and of its
    // error buffer, so it lives on the heap and must not move while `easy` exists.
    struct Transfer {
        HttpRequestId id;
        HttpMethod method = HttpMethod::Get;
        std::string url;  // for logs, without the query
        CURL* easy = nullptr;
        curl_slist* headerList = nullptr;
        HttpCallback onSuccess;
        HttpCallback onError;
        std::function<bool()> ownerAlive;
        // On the client's clock, in seconds; the request expires at the first Poll at or after it.
        double deadline = 0;
        double timeoutSeconds = 0;
        std::size_t maxReplyBytes = 0;
        bool expectText = true;
        bool tooLarge = false;
        HttpResponse response;
        char errorText[CURL_ERROR_SIZE] = {};
        // Set when the request never started (refused before any transfer).
        bool refused = false;
        // Set when Cancel is called while finished requests are being delivered.
        bool cancelled = false;
    };

    // Held by reference, so the clock must outlive the client.
    const Clock& clock;
    CURLM* multi = nullptr;
    // Sorted by id, so Poll goes through refused and expired requests in the order they were sent.
    std::map<uint64_t, std::unique_ptr<Transfer>> transfers;
    // Counting starts at 1, so 0 is not the id of a first request.
    uint64_t nextId = 1;
    bool polling = false;
    bool offline = false;
    // The finished requests of the Poll that is delivering them, for Cancel from a callback.
    std::vector<std::unique_ptr<Transfer>>* delivering = nullptr;

    explicit Impl(const Clock& c) : clock(c) {}

    ~Impl() {
        // The easy handles are taken out and freed before the multi handle they belong to. No
        // callbacks run for requests dropped this way.
        for (auto& [id, t] : transfers) {
            Release(*t);
        }
        if (multi != nullptr) {
            Curl().curl_multi_cleanup(multi);
        }
    }

    // Loads libcurl and makes the transfer set with the first request; an explanation when
    // that cannot be done.
    std::string Start() {
        if (multi != nullptr) {
            return {};
        }
        const CurlLibrary& curl = Curl();
        if (!curl.error.empty()) {
            return curl.error;
        }
        multi = curl.curl_multi_init();
        return multi != nullptr ? std::string() : std::string("out of memory");
    }

    // Can be called again without harm, since both pointers are cleared. A non-null `easy` implies
    // that `multi` exists, because Configure calls Start before it creates the handle. The header
    // list goes after the handle that refers to it.
    void Release(Transfer& t) {
        // A transfer holds curl handles only once the library is loaded.
        if (t.easy != nullptr) {
            Curl().curl_multi_remove_handle(multi, t.easy);
            Curl().curl_easy_cleanup(t.easy);
            t.easy = nullptr;
        }
        if (t.headerList != nullptr) {
            Curl().curl_slist_free_all(t.headerList);
            t.headerList = nullptr;
        }
    }

    static size_t OnBody(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        // Checked before appending, so the body never grows past the limit. With a limit of 100
        // and 80 bytes held, a chunk of 30 is dropped whole and the body stays at 80; reaching
        // exactly 100 is allowed.
        if (t->response.body.size() + bytes > t->maxReplyBytes) {
            t->tooLarge = true;
            return 0;  // makes curl stop with a write error
        }
        t->response.body.append(data, bytes);
        return bytes;
    }

    // Curl calls this once for each complete header line, the status line and the closing blank
    // line included. The blank line has no colon and is passed over.
    static size_t OnHeader(char* data, size_t size, size_t count, void* user) {
        auto* t = static_cast<Transfer*>(user);
        const size_t bytes = size * count;
        std::string_view line(data, bytes);
        if (StartsWithNoCase(line, "http/")) {
            t->response.headers.clear();  // a new reply (after a redirect or 100 Continue)
            return bytes;
        }
        const size_t colon = line.find(':');
        if (colon != std::string_view::npos) {
            auto trim = [](std::string_view s) {
                while (!s.empty() && (s.front() == ' ' || s.front() == '\t')) {
                    s.remove_prefix(1);
                }
                while (!s.empty() && (s.back() == '\r' || s.back() == '\n' || s.back() == ' ')) {
                    s.remove_suffix(1);
                }
                return std::string(s);
            };
            // "Content-Type: text/html" with its line ending is stored as "Content-Type" and
            // "text/html". Only the first colon splits, so values may contain more, and repeated
            // headers stay separate entries in order of arrival.
            t->response.headers.emplace_back(trim(line.substr(0, colon)),
                                             trim(line.substr(colon + 1)));
        }
        return bytes;
    }

    // Configures the easy handle; returns an explanation when the request cannot be sent.
    std::string Configure(Transfer& t, const HttpRequest& request) {
        if (!StartsWithNoCase(request.url, "http://") &&
            !StartsWithNoCase(request.url, "https://")) {
            return "only http:// and https:// addresses can be requested";
        }
        // A line break in the address or in a header could end the line early and add header lines
        // of its own to the request.
        if (HasLineBreak(request.url)) {
            return "the address holds a line break";
        }
        if (std::string why = Start(); !why.empty()) {
            return why;
        }
        const CurlLibrary& curl = Curl();
        for (const auto& [name, value] : request.headers) {
            if (name.empty() || HasLineBreak(name) || HasLineBreak(value) ||
                name.find(':') != std::string::npos) {
                return "header '" + (HasLineBreak(name) ? std::string("?") : name) +
                       "' has an empty name, a colon in its name or a line break";
            }
            std::string line = name;
            line += ": ";
            line += value;
            t.headerList = curl.curl_slist_append(t.headerList, line.c_str());
        }
        // Large bodies would otherwise wait a second for "100 Continue".
        t.headerList = curl.curl_slist_append(t.headerList, "Expect:");

        t.easy = curl.curl_easy_init();
        if (t.easy == nullptr) {
            return "out of memory";
        }
        CURL* e = t.easy;
        curl.curl_easy_setopt(e, CURLOPT_URL, request.url.c_str());
        curl.curl_easy_setopt(e, CURLOPT_PROTOCOLS_STR, "http,https");
        // The check above sees only the first address; this holds redirects to the same two
        // schemes.
        curl.curl_easy_setopt(e, CURLOPT_REDIR_PROTOCOLS_STR, "http,https");
        curl.curl_easy_setopt(e, CURLOPT_FOLLOWLOCATION, 1L);
        curl.curl_easy_setopt(e, CURLOPT_MAXREDIRS, 5L);
        curl.curl_easy_setopt(e, CURLOPT_SSL_VERIFYPEER, 1L);
        curl.curl_easy_setopt(e, CURLOPT_SSL_VERIFYHOST, 2L);
        // Keeps curl from using signals for its time-outs, which would not suit a program with
        // several threads.
        curl.curl_easy_setopt(e, CURLOPT_NOSIGNAL, 1L);
        curl.curl_easy_setopt(e, CURLOPT_ACCEPT_ENCODING, "");
        curl.curl_easy_setopt(e, CURLOPT_USERAGENT, "Vantrel/0.1");
        curl.curl_easy_setopt(e, CURLOPT_HTTPHEADER, t.headerList);
        // Curl writes its detailed message here, and Finish prefers it to the general text for the
        // code. The buffer must live as long as the handle.
        curl.curl_easy_setopt(e, CURLOPT_ERRORBUFFER, t.errorText);
        curl.curl_easy_setopt(e, CURLOPT_WRITEFUNCTION, &Impl::OnBody);
        curl.curl_easy_setopt(e, CURLOPT_WRITEDATA, &t);
        curl.curl_easy_setopt(e, CURLOPT_HEADERFUNCTION, &Impl::OnHeader);
        curl.curl_easy_setopt(e, CURLOPT_HEADERDATA, &t);
        // Lets Poll get from a finished curl handle back to its Transfer.
        curl.curl_easy_setopt(e, CURLOPT_PRIVATE, &t);
        // At least 1 ms, because curl reads 0 as its own default instead of no time at all. A
        // time-out of 10 s gives 10000 ms to connect and a backstop of 70000 ms.
        const long timeoutMs = static_cast<long>(std::max(0.001, request.timeoutSeconds) * 1000.0);
        curl.curl_easy_setopt(e, CURLOPT_CONNECTTIMEOUT_MS, timeoutMs);
        // The time-out proper is measured on the client's clock in Poll; curl's own wall-clock
        // limit is only a backstop for a clock that stands still.
        curl.curl_easy_setopt(e, CURLOPT_TIMEOUT_MS, timeoutMs + 60000L);
        switch (request.method) {
            case HttpMethod::Get:
                curl.curl_easy_setopt(e, CURLOPT_HTTPGET, 1L);
                break;
            case HttpMethod::Put:
                // A PUT is set up as a POST with another method word, so both send their body from
                // memory through the same options.
                curl.curl_easy_setopt(e, CURLOPT_CUSTOMREQUEST, "PUT");
                [[fallthrough]];
            case HttpMethod::Post:
                // The size must be set before COPYPOSTFIELDS: curl then copies exactly that many
                // bytes, where it would otherwise stop at the first zero byte. The copy lets the
                // caller's request go away after Send.
                curl.curl_easy_setopt(e, CURLOPT_POSTFIELDSIZE_LARGE,
                                      static_cast<curl_off_t>(request.body.size()));
                curl.curl_easy_setopt(e, CURLOPT_COPYPOSTFIELDS, request.body.c_str());
                break;
        }
        // Only queues the transfer; data moves when Poll next calls curl_multi_perform.
        if (curl.curl_multi_add_handle(multi, e) != CURLM_OK) {
            return "the transfer could not be started";
        }
        return {};
    }

    // Turns curl's result into the response's error and message. Must run before Release, as the
    // status code is read from the easy handle.
    void Finish(Transfer& t, CURLcode code) {
        const CurlLibrary& curl = Curl();
        HttpResponse& r = t.response;
        if (t.easy != nullptr) {
            curl.curl_easy_getinfo(t.easy, CURLINFO_RESPONSE_CODE, &r.status);
        }
        // The order matters: going over the limit also ends the transfer with a curl error, and
        // the specific cause should win. Status and text are judged only for transfers that curl
        // completed.
        if (t.tooLarge) {
            r.error = HttpError::TooLarge;
            r.message = "the reply is larger than " + std::to_string(t.maxReplyBytes) + " bytes";
        } else if (code != CURLE_OK) {
            r.error = ErrorOf(code);
            r.message = t.errorText[0] != '\0' ? t.errorText : curl.curl_easy_strerror(code);
        } else if (r.status >= 400) {
            r.error = HttpError::HttpStatus;
            r.message = "the server answered " + std::to_string(r.status);
        } else if (t.expectText && !IsValidUtf8(r.body)) {
            r.error = HttpError::NotText;
            r.message = "the reply is not valid UTF-8 text";
        }
        if (!r.Ok()) {
            r.body.resize(std::min<size_t>(r.body.size(), t.maxReplyBytes));
        }
    }
};

HttpClient::HttpClient(const Clock& clock) : impl(std::make_unique<Impl>(clock)) {}

// Defined here, where Impl is complete, as the unique_ptr needs in order to delete it.
HttpClient::~HttpClient() = default;

// Gives back an id even for a request that was refused. Such a request waits in the map like the
// others, and the next Poll reports its error, so callers have a single path for failures.
HttpRequestId HttpClient::Send(const HttpRequest& request, HttpCallback onSuccess,
                               HttpCallback onError, std::function<bool()> ownerAlive) {
    auto t = std::make_unique<Impl::Transfer>();
    t->id = HttpRequestId{impl->nextId++};
    t->method = request.method;
    t->url = UrlForLog(request.url);
    t->onSuccess = std::move(onSuccess);
    t->onError = std::move(onError);
    t->ownerAlive = std::move(ownerAlive);
    // With the clock at 12 and a time-out of 5, the request expires at the first Poll that reads
    // 17 or more.
    t->deadline = impl->clock.Now() + request.timeoutSeconds;
    t->timeoutSeconds = request.timeoutSeconds;
    t->maxReplyBytes = request.maxReplyBytes;
    t->expectText = request.expectText;
    // Tested before Configure, so an offline session does not load libcurl for its requests.
    if (impl->offline) {
        t->refused = true;
        t->response.error = HttpError::Connect;
        t->response.message = "offline: this session plays without the network";
    } else if (const std::string refusal = impl->Configure(*t, request); !refusal.empty()) {
        // Frees whatever Configure had made before it gave up.
        impl->Release(*t);
        t->refused = true;
        t->response.error = HttpError::BadRequest;
        t->response.message = refusal;
    }
    // Copied out first, because `t` is null once it has been moved into the map.
    const HttpRequestId id = t->id;
    impl->transfers.emplace(id.value, std::move(t));
    return id;
}

void HttpClient::SetOffline(bool offline) {
    // Affects later calls of Send only; transfers already under way carry on.
    impl->offline = offline;
}

bool HttpClient::IsOffline() const {
    return impl->offline;
}

// Ends a request without calling either callback. An unknown or already delivered id is ignored.
void HttpClient::Cancel(HttpRequestId id) {
    auto it = impl->transfers.find(id.value);
    if (it == impl->transfers.end()) {
        if (impl->delivering != nullptr) {
            // During delivery a finished request has left the map, so it is only marked here;
            // erasing it would disturb the loop in Poll that is walking this list.
            for (auto& t : *impl->delivering) {
                if (t->id == id) {
                    t->cancelled = true;
                }
            }
        }
        return;
    }
    impl->Release(*it->second);
    impl->transfers.erase(it);
}

void HttpClient::CancelAll() {
    for (auto& [id, t] : impl->transfers) {
        impl->Release(*t);
    }
    impl->transfers.clear();
    // Called from a callback, this also silences the finished requests still waiting for their
    // turn in the same Poll.
    if (impl->delivering != nullptr) {
        for (auto& t : *impl->delivering) {
            t->cancelled = true;
        }
    }
}

// Has to be called regularly, since transfers advance and time out only here. It first gathers
// everything that is due into `done` and calls the callbacks last, when the map is no longer being
// walked, so they are free to send and cancel.
void HttpClient::Poll() {
    if (impl->polling) {
        return;  // a callback polled again; the outer Poll carries on
    }
    impl->polling = true;
    std::vector<std::unique_ptr<Impl::Transfer>> done;
    if (impl->multi != nullptr) {
        const CurlLibrary& curl = Curl();
        int running = 0;
        // Does what can be done without waiting and returns. Completed transfers are collected
        // before deadlines are checked, so a reply that completes in this call counts even if its
        // time has just run out.
        curl.curl_multi_perform(impl->multi, &running);
        int left = 0;
        while (CURLMsg* msg = curl.curl_multi_info_read(impl->multi, &left)) {
            if (msg->msg != CURLMSG_DONE) {
                continue;
            }
            Impl::Transfer* t = nullptr;
            curl.curl_easy_getinfo(msg->easy_handle, CURLINFO_PRIVATE, &t);
            if (t == nullptr) {
                continue;
            }
            // Finish comes first because it needs the handle. The result is also read from `msg`
            // before Release, as curl's message is no longer valid once its handle is removed.
            impl->Finish(*t, msg->data.result);
            impl->Release(*t);
            auto it = impl->transfers.find(t->id.value);
            // Present in the map, because requests leave it only together with the release of
            // their handle. Moving the pointer leaves the Transfer itself in place.
            done.push_back(std::move(it->second));
            impl->transfers.erase(it);
        }
    }
    const double now = impl->clock.Now();
    for (auto it = impl->transfers.begin(); it != impl->transfers.end();) {
        Impl::Transfer& t = *it->second;
        // An empty `ownerAlive` means the request is not tied to any owner. When the owner is gone
        // the transfer is dropped without a callback.
        const bool ownerGone = t.ownerAlive && !t.ownerAlive();
        if (ownerGone) {
            impl->Release(t);
            it = impl->transfers.erase(it);
            continue;
        }
        // Refused requests already carry their error and hold no curl handles; only those that
        // expired need a release and a message.
        if (t.refused || now >= t.deadline) {
            if (!t.refused) {
                impl->Release(t);
                t.response.error = HttpError::Timeout;
                char text[64];
                std::snprintf(text, sizeof text, "no reply within %g s", t.timeoutSeconds);
                t.response.message = text;
            }
            done.push_back(std::move(it->second));
            it = impl->transfers.erase(it);
            continue;
        }
        ++it;
    }

    impl->delivering = &done;
    for (auto& t : done) {
        // The owner is asked again because a callback earlier in this loop may have destroyed it
        // or cancelled this request.
        if (t->cancelled || (t->ownerAlive && !t->ownerAlive())) {
            continue;
        }
        const HttpResponse& r = t->response;
        if (r.Ok()) {
            if (t->onSuccess) {
                t->onSuccess(r);
            }
        } else if (t->onError) {
            // Errors go to the log only when nobody handles them. A success without a callback
            // passes silently.
            t->onError(r);
        } else {
            log::Warning(std::string("[Http] ") + MethodName(t->method) + " " + t->url + ": " +
                         HttpErrorName(r.error) + ": " + r.message);
        }
    }
    // Reset before `done` goes out of scope, or a later Cancel would follow a pointer to a
    // destroyed list.
    impl->delivering = nullptr;
    impl->polling = false;
}

void HttpClient::WaitForActivity(int milliseconds) {
    if (impl->transfers.empty() || impl->multi == nullptr) {
        return;
    }
    // Sleeps until a transfer has something to do or the time is up. It delivers nothing itself,
    // so Poll must follow.
    Curl().curl_multi_poll(impl->multi, nullptr, 0, milliseconds, nullptr);
}

int HttpClient::PendingCount() const {
    // Includes refused requests that wait for the next Poll, but not those being delivered: inside
    // its own callback a request no longer counts as pending.
    return static_cast<int>(impl->transfers.size());
}

bool HttpClient::IsPending(HttpRequestId id) const {
    return impl->transfers.count(id.value) != 0;
}

}  // namespace engine
