#pragma once
// The backend emulator as a child process on a free loopback port with a fresh database, for
// tests that talk to the real backend. Started once per test program.

#include <string>

namespace game::testing {

class Emulator {
  public:
    // Starts the emulator (node backend/emulator/server.js --port 0 --test-hooks); empty url()
    // and a message in error() when it cannot start.
    static Emulator& Shared();
    ~Emulator();

    const std::string& url() const { return baseUrl; }
    const std::string& error() const { return failure; }

    // Moves the emulator's clock to an ISO 8601 UTC time ("2027-03-01T10:00:00Z").
    bool SetClock(const std::string& iso);
    // Calls a test hook: POST /_emulator<path> with `jsonBody` (GET when empty); the reply's
    // body goes to `reply`. True for a 200 answer.
    bool Hook(const std::string& path, const std::string& jsonBody, std::string* reply = nullptr);
    // GET <url()><path>; true for a 200 answer, its body in `reply`.
    bool Get(const std::string& path, std::string* reply);

    // Plays the browser's part of a ZEBEDEE sign-in: opens `authorizeUrl`, approves the page as
    // `gamertag` and returns the address the browser is sent back to (empty on failure).
    std::string ApproveZebedee(const std::string& authorizeUrl, const std::string& gamertag);

    // Plays the browser's part of a wallet-app transfer on the wallet page: approves or declines
    // it and returns the address the browser is sent back to (empty on failure).
    std::string DecideWalletTransfer(const std::string& pageUrl, bool approve);

  private:
    Emulator();
    bool Request(const std::string& path, const std::string& jsonBody, std::string* reply);
    std::string baseUrl;
    std::string failure;
    std::string dir;
    int pid = -1;
};

}  // namespace game::testing
