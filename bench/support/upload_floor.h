#pragma once
// What the flow benchmarks share: the batch's floor (the same uploads sent at once by a bare
// libcurl multi loop), its sample articles and its figures' arithmetic, so that every benchmark
// that reports a ratio to the floor measures it with the same code.
#include <curl/curl.h>

#include <chrono>
#include <cstddef>
#include <string>
#include <vector>

#include "text/types.h"

namespace seo::bench {

using Clock = std::chrono::steady_clock;

double Median(std::vector<double> values);
double SecondsSince(Clock::time_point start);

// Mixed code page 936 and ASCII, with line breaks, as an article would be.
Text SampleText(std::size_t bytes, int seed);

// A libcurl write callback that keeps as many bytes as came into the std::string `sink`, as the
// program keeps its answers.
std::size_t KeepAnswer(char* data, std::size_t size, std::size_t count, void* sink);

// The header lines the program sends with an upload.
curl_slist* UploadHeaders(const Text& endpoint);

// Every upload at once through one libcurl multi handle; the seconds from the first to the last.
double MultiUploadSeconds(const Text& endpoint, const std::vector<Bytes>& bodies);

}  // namespace seo::bench
