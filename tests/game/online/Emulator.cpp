/*
 * Starts the backend emulator under node as a child process, learns its port from its standard
 * output and talks to it over HTTP with libcurl. The constructor does the whole start and leaves
 * either a base address or a failure text, and the request methods need that address. The two
 * browser methods fetch a page, cut the form values out of its text, post the decision and return
 * only the redirect target. The destructor stops the child before it deletes the scratch folder.
 */
#include "tests/game/online/Emulator.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <vector>

#include <curl/curl.h>

// POSIX has the program declare this itself; the child's environment is built from it.
extern char** environ;

namespace game::testing {

namespace {

// Searches PATH by hand because posix_spawn, unlike posix_spawnp, wants the path of the program.
// With "/usr/bin:/opt/bin" it tries /usr/bin/node, then /opt/bin/node; empty entries are skipped,
// and no match gives an empty string.
std::string FindNode() {
    const char* path = std::getenv("PATH");
    std::string paths = path != nullptr ? path : "/usr/bin:/usr/local/bin";
    std::size_t start = 0;
    while (start <= paths.size()) {
        const std::size_t end = paths.find(':', start);
        const std::string dir = paths.substr(start, end == std::string::npos ? end : end - start);
        const std::filesystem::path candidate = std::filesystem::path(dir) / "node";
        if (!dir.empty() && ::access(candidate.c_str(), X_OK) == 0) {
            return candidate.string();
        }
        if (end == std::string::npos) {
            break;
        }
        start = end + 1;
    }
    return {};
}

// The write callback for libcurl. A body may arrive in several pieces, so each is appended;
// returning anything but the full byte count would abort the transfer.
size_t Collect(char* data, size_t size, size_t n, void* out) {
    static_cast<std::string*>(out)->append(data, size * n);
    return size * n;
}

// GETs `url` into `page`; true when the transfer succeeded.
bool Fetch(const std::string& url, std::string& page) {
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &page);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode result = curl_easy_perform(curl);
    curl_easy_cleanup(curl);
    // The HTTP status is not looked at; callers notice a wrong page by its missing form fields.
    return result == CURLE_OK;
}

// POSTs the form `form` to `url` and returns where the reply redirects to ("" when it fails or
// does not redirect).
std::string PostForRedirect(const std::string& url, const std::string& form) {
    std::string ignored;
    CURL* curl = curl_easy_init();
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    curl_easy_setopt(curl, CURLOPT_POSTFIELDS, form.c_str());
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &ignored);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode result = curl_easy_perform(curl);
    char* location = nullptr;
    // libcurl does not follow redirects unless told to, so this yields the address it would have
    // gone to. The string belongs to the handle and must be copied before the cleanup.
    curl_easy_getinfo(curl, CURLINFO_REDIRECT_URL, &location);
    std::string out = result == CURLE_OK && location != nullptr ? location : "";
    curl_easy_cleanup(curl);
    return out;
}

}  // namespace

Emulator& Emulator::Shared() {
    // Built on the first call and destroyed at program exit, which is when the child process is
    // stopped.
    static Emulator emulator;
    return emulator;
}

// Each early return leaves baseUrl empty and failure set. pid and dir are filled in only once they
// exist, so the destructor undoes just the steps that were reached.
Emulator::Emulator() {
    const std::filesystem::path root = VANTREL_SOURCE_DIR;
    const std::filesystem::path server = root / "backend/emulator/server.js";
    if (!std::filesystem::exists(root / "backend/emulator/node_modules/better-sqlite3")) {
        failure = "backend/emulator/node_modules is missing: run ./run install";
        return;
    }
    const std::string node = FindNode();
    if (node.empty()) {
        failure = "node is not on PATH";
        return;
    }
    // mkdtemp overwrites the X's in place, so this must be a writable array.
    char pattern[] = "/tmp/vantrel-online-test-XXXXXX";
    if (::mkdtemp(pattern) == nullptr) {
        failure = "no scratch folder";
        return;
    }
    dir = pattern;
    // The tests' own title id and a fresh database, whatever the developer's settings say.
    const std::string settings = dir + "/settings.json";
    // The temporary stream closes at the end of the statement, so the file is complete before the
    // child reads it.
    std::ofstream(settings) << R"({"playfab": {"titleId": "V4N7R"}})";
    int out[2];
    if (::pipe(out) != 0) {
        failure = "no pipe";
        return;
    }
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    // In the child, standard output becomes the pipe's write end and the read end is closed.
    // Standard error goes to a file, which is quoted if the start fails.
    posix_spawn_file_actions_adddup2(&actions, out[1], 1);
    posix_spawn_file_actions_addclose(&actions, out[0]);
    posix_spawn_file_actions_addopen(&actions, 2, (dir + "/stderr.log").c_str(),
                                     O_WRONLY | O_CREAT | O_TRUNC, 0644);
    // Port 0 lets the system pick a free port. argv below points into these strings, so the vector
    // must stay unchanged until the spawn.
    std::vector<std::string> args = {node,   server.string(),         "--port",      "0",
                                     "--db", dir + "/backend.sqlite", "--test-hooks"};
    std::vector<char*> argv;
    for (auto& a : args) {
        argv.push_back(a.data());
    }
    argv.push_back(nullptr);
    std::vector<std::string> envText;
    for (char** e = environ; *e != nullptr; ++e) {
        const std::string entry = *e;
        // Both settings variables are dropped; only VANTREL_SETTINGS is added again, pointing at
        // the scratch file.
        if (entry.rfind("VANTREL_SETTINGS=", 0) != 0 &&
            entry.rfind("VANTREL_TITLE_SETTINGS=", 0) != 0) {
            envText.push_back(entry);
        }
    }
    envText.push_back("VANTREL_SETTINGS=" + settings);
    // The pointers are taken only after the last push_back to envText, since growing that vector
    // would move the strings.
    std::vector<char*> env;
    for (auto& e : envText) {
        env.push_back(e.data());
    }
    env.push_back(nullptr);
    pid_t child = -1;
    const int spawned =
        posix_spawn(&child, node.c_str(), &actions, nullptr, argv.data(), env.data());
    // The parent also gives up its write end: while that stays open, a child that died would never
    // show as end of file in the loop below.
    posix_spawn_file_actions_destroy(&actions);
    ::close(out[1]);
    if (spawned != 0) {
        ::close(out[0]);
        failure = "could not start node";
        return;
    }
    pid = child;
    // Waits for the line that names the port: the emulator accepts requests from then on.
    std::string text;
    // Each poll counts as 100 ms even if data comes sooner, so there are at most 300 polls, or
    // about 30 s of silence.
    for (int waited = 0; waited < 30000;) {
        pollfd p{out[0], POLLIN, 0};
        const int ready = ::poll(&p, 1, 100);
        waited += 100;
        if (ready <= 0) {
            continue;
        }
        char buffer[512];
        const ssize_t n = ::read(out[0], buffer, sizeof buffer);
        // End of file means the child closed its output, usually by exiting; baseUrl then stays
        // empty.
        if (n <= 0) {
            break;
        }
        text.append(buffer, static_cast<std::size_t>(n));
        // "listening on http://127.0.0.1:<port>" followed by a line break.
        const std::string prefix = "listening on ";
        const std::size_t at = text.find(prefix + "http://127.0.0.1:");
        // A read may end in the middle of the line, so the address is taken only once the line
        // break is there. Otherwise port 8080 could be read as 80.
        const std::size_t eol = at == std::string::npos ? at : text.find('\n', at);
        if (eol != std::string::npos) {
            baseUrl = text.substr(at + prefix.size(), eol - at - prefix.size());
            break;
        }
    }
    ::close(out[0]);
    if (baseUrl.empty()) {
        std::ifstream log(dir + "/stderr.log");
        const std::string errors((std::istreambuf_iterator<char>(log)),
                                 std::istreambuf_iterator<char>());
        failure = "the emulator did not start: " + text + errors;
    }
}

Emulator::~Emulator() {
    // The check matters because kill with -1 would signal every process the user may signal. The
    // wait reaps the child and makes sure it no longer uses the database when the folder goes.
    if (pid > 0) {
        ::kill(pid, SIGTERM);
        int status = 0;
        ::waitpid(pid, &status, 0);
    }
    if (!dir.empty()) {
        std::error_code ignored;
        std::filesystem::remove_all(dir, ignored);
    }
}

bool Emulator::SetClock(const std::string& iso) {
    // The time is put into the JSON unescaped, so it must not contain quotes or backslashes.
    return Hook("/clock", R"({"set": ")" + iso + R"("})");
}

bool Emulator::Hook(const std::string& path, const std::string& jsonBody, std::string* reply) {
    return Request("/_emulator" + path, jsonBody, reply);
}

bool Emulator::Get(const std::string& path, std::string* reply) {
    return Request(path, "", reply);
}

// Without a base address `reply` is left untouched; otherwise it receives the body even when the
// answer is not 200, so a caller can show the error.
bool Emulator::Request(const std::string& path, const std::string& jsonBody, std::string* reply) {
    if (baseUrl.empty()) {
        return false;
    }
    CURL* curl = curl_easy_init();
    const std::string url = baseUrl + path;
    std::string answer;
    curl_easy_setopt(curl, CURLOPT_URL, url.c_str());
    // Setting the post fields turns the request into a POST. libcurl keeps only the pointer, so
    // the body must live until the transfer is done.
    if (!jsonBody.empty()) {
        curl_easy_setopt(curl, CURLOPT_POSTFIELDS, jsonBody.c_str());
    }
    curl_easy_setopt(curl, CURLOPT_WRITEFUNCTION, Collect);
    curl_easy_setopt(curl, CURLOPT_WRITEDATA, &answer);
    curl_easy_setopt(curl, CURLOPT_TIMEOUT, 10L);
    const CURLcode result = curl_easy_perform(curl);
    long status = 0;
    curl_easy_getinfo(curl, CURLINFO_RESPONSE_CODE, &status);
    curl_easy_cleanup(curl);
    if (reply != nullptr) {
        *reply = answer;
    }
    return result == CURLE_OK && status == 200;
}

std::string Emulator::ApproveZebedee(const std::string& authorizeUrl, const std::string& gamertag) {
    std::string page;
    if (!Fetch(authorizeUrl, page)) {
        return {};
    }
    // Returns the text between `before` and the next quote, so `name="request" value="r1"` gives
    // r1. The match is exact, down to attribute order and spaces.
    const auto field = [&page](const std::string& before) {
        const std::size_t at = page.find(before);
        if (at == std::string::npos) {
            return std::string();
        }
        const std::size_t start = at + before.size();
        return page.substr(start, page.find('"', start) - start);
    };
    const std::string request = field(R"(name="request" value=")");
    const std::string action = field(R"(form method="post" action=")");
    if (request.empty() || action.empty()) {
        return {};
    }
    // The action is a path on the emulator. The values are sent unescaped, so a gamertag must not
    // contain characters such as & or +.
    return PostForRedirect(baseUrl + action,
                           "request=" + request + "&gamertag=" + gamertag + "&decision=approve");
}

std::string Emulator::DecideWalletTransfer(const std::string& pageUrl, bool approve) {
    std::string page;
    if (!Fetch(pageUrl, page)) {
        return {};
    }
    std::string form = std::string("decision=") + (approve ? "approve" : "decline");
    CURL* escaper = curl_easy_init();
    for (const char* name : {"amount", "symbol", "return"}) {
        const std::string before = std::string("name=\"") + name + "\" value=\"";
        const std::size_t at = page.find(before);
        if (at == std::string::npos) {
            curl_easy_cleanup(escaper);
            return {};
        }
        const std::size_t start = at + before.size();
        std::string value = page.substr(start, page.find('"', start) - start);
        // Undoes the page's HTML escaping. Searching on from amp + 1 decodes each ampersand once:
        // "&amp;amp;" becomes "&amp;" and not "&".
        for (std::size_t amp = value.find("&amp;"); amp != std::string::npos;
             amp = value.find("&amp;", amp + 1)) {
            value.replace(amp, 5, "&");
        }
        // Escaped for the form only after the HTML decoding; an & inside the return address would
        // otherwise start a new field.
        char* escaped = curl_easy_escape(escaper, value.c_str(), static_cast<int>(value.size()));
        form += std::string("&") + name + "=" + escaped;
        curl_free(escaped);
    }
    curl_easy_cleanup(escaper);
    return PostForRedirect(baseUrl + "/wallet/transfer/decision", form);
}

}  // namespace game::testing
