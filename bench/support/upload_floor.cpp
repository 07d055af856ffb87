/*
 * Times a batch of uploads as the floor. MultiUploadSeconds hands every body to one libcurl multi
 * handle and drives it until no transfer is left running. All the easy handles share the list from
 * UploadHeaders, and KeepAnswer sizes each reply's sink. SampleText makes repeatable bodies per
 * seed, and Median and SecondsSince reduce the timings.
 */
#include "upload_floor.h"

#include <algorithm>

#include "encoding/code_page.h"

namespace seo::bench {

// Takes a copy, so sorting leaves the caller's order alone. It needs at least one value, and with
// an even count it picks the upper middle: four values give the third smallest.
double Median(std::vector<double> values) {
    std::sort(values.begin(), values.end());
    return values[values.size() / 2];
}

double SecondsSince(Clock::time_point start) { return std::chrono::duration<double>(Clock::now() - start).count(); }

Text SampleText(std::size_t bytes, int seed) {
    const Text pieces[] = {Utf8ToAnsi(u8"我们的文章很重要，"), "SEO content ", Utf8ToAnsi(u8"原创内容生成。"), "\r\n",
                           std::to_string(seed) + " "};
    Text text;
    // Each turn appends piece (i*7+seed)%5, so seed 0 runs 0,2,4,1,3. The text grows past `bytes`
    // and is then cut to exactly that size.
    for (std::size_t i = 0; text.size() < bytes; ++i) text += pieces[(i * 7 + seed) % 5];
    return text.substr(0, bytes);
}

std::size_t KeepAnswer(char*, std::size_t size, std::size_t count, void* sink) {
    // Appends NUL bytes rather than the data, so the sink's size tracks the reply's length.
    // Returning size*count tells libcurl every byte was taken.
    static_cast<std::string*>(sink)->append(size * count, '\0');
    return size * count;
}

curl_slist* UploadHeaders(const Text& endpoint) {
    curl_slist* list = nullptr;
    list = curl_slist_append(list, "Content-Type:multipart/form-data; boundary=----WebKitFormBoundaryB7BfOcAAFtzC33eK");
    list = curl_slist_append(list, "Accept: */*");
    list = curl_slist_append(list, ("Referer: " + endpoint).c_str());
    list = curl_slist_append(list, "Accept-Language: zh-cn");
    // An empty Expect stops libcurl from adding "Expect: 100-continue", so bodies go out without
    // waiting for the server's go-ahead.
    list = curl_slist_append(list, "Expect:");
    return list;
}

double MultiUploadSeconds(const Text& endpoint, const std::vector<Bytes>& bodies) {
    CURLM* multi = curl_multi_init();
    curl_slist* headers = UploadHeaders(endpoint);
    std::vector<CURL*> handles;
    std::vector<std::string> sinks(bodies.size());
    // The clock starts before the easy handles are built, so their setup counts in the figure.
    const auto start = Clock::now();
    for (std::size_t i = 0; i < bodies.size(); ++i) {
        CURL* easy = curl_easy_init();
        curl_easy_setopt(easy, CURLOPT_URL, endpoint.c_str());
        curl_easy_setopt(easy, CURLOPT_HTTPHEADER, headers);
        // libcurl does not copy POSTFIELDS, so each body must stay alive until the transfers end,
        // which the const reference keeps.
        curl_easy_setopt(easy, CURLOPT_POSTFIELDS, bodies[i].data());
        curl_easy_setopt(easy, CURLOPT_POSTFIELDSIZE_LARGE, static_cast<curl_off_t>(bodies[i].size()));
        curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, KeepAnswer);
        curl_easy_setopt(easy, CURLOPT_WRITEDATA, &sinks[i]);
        curl_multi_add_handle(multi, easy);
        handles.push_back(easy);
    }
    int running = 1;
    while (running) {
        curl_multi_perform(multi, &running);
        // Waits at most 100 ms for activity, then performs again until `running` reaches zero.
        if (running) curl_multi_poll(multi, nullptr, 0, 100, nullptr);
    }
    const double seconds = SecondsSince(start);
    for (CURL* easy : handles) {
        curl_multi_remove_handle(multi, easy);
        curl_easy_cleanup(easy);
    }
    // The shared header list is freed only after every easy handle that pointed at it is gone.
    curl_slist_free_all(headers);
    curl_multi_cleanup(multi);
    return seconds;
}

}  // namespace seo::bench
