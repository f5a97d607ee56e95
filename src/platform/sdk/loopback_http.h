#pragma once
// A minimal HTTP GET for documents served on this machine only (127.0.0.1, ::1, localhost).
#include <string>

struct LoopbackFetch {
    bool ok = false;
    std::string body;
    std::string error;
};

bool IsHttpUrl(const std::string& url);
// Refuses any other host; bounded in time (timeoutMs for the whole fetch) and size (maxBytes of body).
LoopbackFetch FetchLoopback(const std::string& url, size_t maxBytes, int timeoutMs = 2000);
