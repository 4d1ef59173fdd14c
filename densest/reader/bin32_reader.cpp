// bin32: records of two little-endian unsigned 32-bit ids, 8 bytes each,
// no header (what `graph_gen --binary` writes); ids above
// max_vertex_count - 1 are refused.
//
// While the ids are dense (the largest below the number of record ends
// plus 1024, so that the ends could name nearly every id below it), vertex
// u is id u and n is the largest id + 1. Sparser ids would make vertex
// arrays far larger than the file (one record naming id 2^31 - 2 would
// take 16 GiB), so then only the ids that occur are vertices, numbered in
// ascending order, each keeping its id as its label.
//
// A regular file of dense ids is never held: one parallel pass over it
// finds the largest id (and the first id too large), and the graph builder
// reads it twice more, each thread its own chunks with positioned reads.
// Other input (a pipe) is held as records, 8 bytes each, until it is
// built; sparse ids are held as ids and numbered (vertex_ids.h).
//
// bin32w: records of 12 bytes, the two ids and the edge's weight, a
// little-endian unsigned 32-bit integer; the same ids. A regular file is
// read as bin32's is, in parallel and never held while its ids are dense,
// the builder reading each chunk's ids and weights where it needs them;
// other input is held as records with their weights beside them.
#include <algorithm>
#include <cstring>
#include <stdexcept>
#include <string>
#include <vector>

#include "format_readers.h"
#include "graph_builder.h"
#include "memory_check.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "reader.h"
#include "record_weights.h"
#include "vertex_ids.h"
#include "weight_text.h"

namespace {

constexpr size_t chunk_records = size_t{1} << 17;  // 1 MiB
constexpr uint32_t largest_id = static_cast<uint32_t>(max_vertex_count - 1);

#if !defined(__BYTE_ORDER__) || __BYTE_ORDER__ != __ORDER_LITTLE_ENDIAN__
#error "bin32 is read as the little-endian layout of the machine"
#endif

// The largest id of `count` records, and the first record (from 0) whose
// id is too large, or -1.
using scan_result = bin32_scan;

scan_result scan(const int32_t* pairs, size_t count, int64_t first_record) {
    scan_result result;
    const uint32_t* ids = reinterpret_cast<const uint32_t*>(pairs);
    for (size_t i = 0; i < 2 * count; ++i) {
        if (ids[i] > largest_id) {
            result.bad_record = first_record + static_cast<int64_t>(i / 2);
            result.bad_id = ids[i];
            return result;
        }
        result.largest = std::max(result.largest, ids[i]);
    }
    return result;
}

[[noreturn]] void fail_id(const scan_result& found, uint64_t record_bytes = 8) {
    throw std::runtime_error("record " + std::to_string(found.bad_record + 1) + " (byte " +
                             std::to_string(record_bytes * static_cast<uint64_t>(found.bad_record)) + "): vertex id " +
                             std::to_string(found.bad_id) +
                             " is above " + std::to_string(largest_id) + ", the largest id a vertex can have");
}

// Calls take(k, scratch, unit_scratch) for every chunk k < chunks on up to
// `threads` threads, each with its own scratch for ids and for weights.
template <class Take>
void for_each_chunk(size_t chunks, int threads, Take take) {
    parallel_failure failure;
#pragma omp parallel num_threads(threads_for_work(chunks, 1, threads))
    {
        std::vector<int32_t> scratch;
        std::vector<uint64_t> unit_scratch;
#pragma omp for schedule(dynamic, 1)
        for (size_t k = 0; k < chunks; ++k) failure.run([&] { take(k, scratch, unit_scratch); });
    }
    failure.rethrow();
}

bool ids_are_dense(uint64_t largest, uint64_t records) { return largest < 2 * records + 1024; }

// The graph of the records with vertex u as id u when the ids are dense,
// else with the ids that occur numbered.
// With `weights`, one run a chunk of records.
void finish_records(loaded_graph& result, uint64_t count, uint64_t largest, record_chunks& records, int threads,
                    std::vector<weight_run>* weights = nullptr) {
    result.counts.records = static_cast<int64_t>(count);
    if (count == 0 || ids_are_dense(largest, count)) {
        finish_graph(result, count == 0 ? 0 : static_cast<int64_t>(largest) + 1, records, threads, nullptr, weights);
        return;
    }
    check_memory(16 * count, "the ids of " + std::to_string(count) + " records");
    std::vector<id_column> ids(records.count());
    for_each_chunk(ids.size(), threads, [&](size_t k, std::vector<int32_t>& scratch, std::vector<uint64_t>&) {
        size_t pairs = 0;
        const uint32_t* p = reinterpret_cast<const uint32_t*>(records.pairs_of(k, scratch, pairs));
        for (size_t i = 0; i < 2 * pairs; ++i) ids[k].push_back(p[i]);
    });
    records.release();
    stored_records numbered;
    result.labels = dense_ids(ids, numbered.chunks, threads);
    finish_graph(result, static_cast<int64_t>(result.labels.size()), numbered, threads, nullptr, weights);
}

[[noreturn]] void fail_weighted_size(uint64_t bytes) {
    throw std::runtime_error("the bin32w input holds " + std::to_string(bytes) +
                             " bytes, which is not a whole number of 12-byte records (two 32-bit ids and a "
                             "32-bit weight each)");
}

[[noreturn]] void fail_size(uint64_t bytes) {
    throw std::runtime_error("the bin32 input holds " + std::to_string(bytes) +
                             " bytes, which is not a whole number of 8-byte records (two 32-bit ids each)");
}

// The records of a regular file, read chunk by chunk where they are needed.
class file_records : public record_chunks {
public:
    file_records(const input_source& source, uint64_t records) : source_(source), records_(records) {}
    size_t count() const override { return static_cast<size_t>((records_ + chunk_records - 1) / chunk_records); }
    const int32_t* pairs_of(size_t k, std::vector<int32_t>& scratch, size_t& pairs) const override {
        const uint64_t first = static_cast<uint64_t>(k) * chunk_records;
        pairs = static_cast<size_t>(std::min<uint64_t>(chunk_records, records_ - first));
        scratch.resize(2 * pairs);
        source_.read_at(reinterpret_cast<char*>(scratch.data()), 8 * pairs, 8 * first);
        return scratch.data();
    }

private:
    const input_source& source_;
    uint64_t records_;
};

void read_file(input_source& source, const reader_settings& settings, loaded_graph& result) {
    const uint64_t bytes = source.size();
    if (bytes % 8 != 0) fail_size(bytes);
    file_records records(source, bytes / 8);
    const size_t chunks = records.count();
    std::vector<scan_result> found(chunks);
    for_each_chunk(chunks, settings.threads, [&](size_t k, std::vector<int32_t>& scratch, std::vector<uint64_t>&) {
        size_t pairs = 0;
        const int32_t* p = records.pairs_of(k, scratch, pairs);
        found[k] = scan(p, pairs, static_cast<int64_t>(k * chunk_records));
    });
    uint64_t largest = 0;
    for (const scan_result& chunk : found) {
        if (chunk.bad_record >= 0) fail_id(chunk);
        largest = std::max<uint64_t>(largest, chunk.largest);
    }
    finish_records(result, bytes / 8, largest, records, settings.threads);
}

void read_stream(input_source& source, const reader_settings& settings, loaded_graph& result) {
    stored_records records;
    uint64_t bytes = 0;
    uint64_t largest = 0;
    // As for a file, whose size is known first, a size that is no whole
    // number of records is refused before an id.
    scan_result first_bad;
    const size_t want = 8 * chunk_records;
    for (;;) {
        check_memory(want, "the records read so far");
        std::vector<int32_t> chunk(2 * chunk_records);
        // A read is short only at the end of the input, so every chunk but
        // the last is whole records; a cut record at the end is refused by
        // the size.
        const size_t got = source.read(reinterpret_cast<char*>(chunk.data()), want, 1);
        bytes += got;
        chunk.resize(got / 8 * 2);
        const scan_result found = scan(chunk.data(), chunk.size() / 2, static_cast<int64_t>(bytes / 8 - chunk.size() / 2));
        if (found.bad_record >= 0 && first_bad.bad_record < 0) first_bad = found;
        largest = std::max<uint64_t>(largest, found.largest);
        if (!chunk.empty()) records.chunks.push_back(std::move(chunk));
        if (got < want) break;
    }
    if (bytes % 8 != 0) fail_size(bytes);
    if (first_bad.bad_record >= 0) fail_id(first_bad);
    finish_records(result, bytes / 8, largest, records, settings.threads);
}

// bin32w, as a stream: each chunk's ids into a record chunk and its
// weights into a run.
void read_weighted(input_source& source, const reader_settings& settings, loaded_graph& result) {
    stored_records records;
    std::vector<weight_run> weights;
    uint64_t bytes = 0;
    uint64_t largest = 0;
    scan_result first_bad;
    const size_t want = 12 * chunk_records;
    std::vector<uint32_t> words(3 * chunk_records);
    for (;;) {
        check_memory(want + 8 * chunk_records, "the records read so far");
        const size_t got = source.read(reinterpret_cast<char*>(words.data()), want, 1);
        const size_t count = got / 12;
        const uint64_t first = bytes / 12;
        bytes += got;
        std::vector<int32_t> chunk(2 * count);
        weight_run run;  // 32-bit weights: narrow
        run.narrow_units.resize(count);
        for (size_t r = 0; r < count; ++r) {
            std::memcpy(&chunk[2 * r], &words[3 * r], 8);
            run.narrow_units[r] = words[3 * r + 2];
        }
        const scan_result found = scan(chunk.data(), count, static_cast<int64_t>(first));
        if (found.bad_record >= 0 && first_bad.bad_record < 0) first_bad = found;
        largest = std::max<uint64_t>(largest, found.largest);
        if (!chunk.empty()) {
            records.chunks.push_back(std::move(chunk));
            weights.push_back(std::move(run));
        }
        if (got < want) break;
    }
    if (bytes % 12 != 0) fail_weighted_size(bytes);
    if (first_bad.bad_record >= 0) fail_id(first_bad, 12);
    finish_records(result, bytes / 12, largest, records, settings.threads, &weights);
}

// The 12-byte records of a bin32w regular file, read chunk by chunk where
// they are needed: the ids as records, the weights beside them.
class weighted_file_records : public record_chunks, public record_weight_chunks {
public:
    weighted_file_records(const input_source& source, uint64_t records) : source_(source), records_(records) {}
    size_t count() const override { return static_cast<size_t>((records_ + chunk_records - 1) / chunk_records); }
    const int32_t* pairs_of(size_t k, std::vector<int32_t>& scratch, size_t& pairs) const override {
        pairs = pairs_in(k);
        scratch.resize(3 * pairs);
        read(k, scratch.data(), pairs);
        // The ids to the front; each moves towards it, past nothing unread.
        for (size_t r = 0; r < pairs; ++r) {
            scratch[2 * r] = scratch[3 * r];
            scratch[2 * r + 1] = scratch[3 * r + 1];
        }
        return scratch.data();
    }
    const uint64_t* units_of(size_t k, std::vector<uint64_t>& scratch, size_t pairs) const override {
        scratch.resize((3 * pairs + 1) / 2);
        read(k, scratch.data(), pairs);
        // Record r's weight, at byte 12r + 8, becomes entry r (bytes 8r to
        // 8r + 8), before any weight not yet taken.
        const char* bytes = reinterpret_cast<const char*>(scratch.data());
        for (size_t r = 0; r < pairs; ++r) {
            uint32_t w = 0;
            std::memcpy(&w, bytes + 12 * r + 8, 4);
            scratch[r] = w;
        }
        return scratch.data();
    }
    bool narrow() const override { return true; }

private:
    size_t pairs_in(size_t k) const {
        return static_cast<size_t>(std::min<uint64_t>(chunk_records, records_ - static_cast<uint64_t>(k) * chunk_records));
    }
    void read(size_t k, void* out, size_t pairs) const {
        source_.read_at(static_cast<char*>(out), 12 * pairs, 12 * static_cast<uint64_t>(k) * chunk_records);
    }

    const input_source& source_;
    uint64_t records_;
};

void read_weighted_file(input_source& source, const reader_settings& settings, loaded_graph& result) {
    const uint64_t bytes = source.size();
    if (bytes % 12 != 0) fail_weighted_size(bytes);
    const uint64_t count = bytes / 12;
    weighted_file_records records(source, count);
    const size_t chunks = records.count();
    std::vector<scan_result> found(chunks);
    std::vector<uint64_t> chunk_units(chunks);  // at most 2^17 weights of 32 bits each
    for_each_chunk(chunks, settings.threads,
                   [&](size_t k, std::vector<int32_t>& scratch, std::vector<uint64_t>& unit_scratch) {
                       size_t pairs = 0;
                       const int32_t* p = records.pairs_of(k, scratch, pairs);
                       found[k] = scan(p, pairs, static_cast<int64_t>(k * chunk_records));
                       const uint64_t* units = records.units_of(k, unit_scratch, pairs);
                       for (size_t r = 0; r < pairs; ++r) chunk_units[k] += units[r];
                   });
    uint64_t largest = 0;
    for (const scan_result& chunk : found) {
        if (chunk.bad_record >= 0) fail_id(chunk, 12);
        largest = std::max<uint64_t>(largest, chunk.largest);
    }
    if (count != 0 && !ids_are_dense(largest, count)) {
        // Numbered as a stream's ids are, the weights held.
        std::vector<weight_run> weights(chunks);
        for_each_chunk(chunks, settings.threads, [&](size_t k, std::vector<int32_t>&, std::vector<uint64_t>& unit_scratch) {
            const size_t pairs = static_cast<size_t>(std::min<uint64_t>(chunk_records, count - k * chunk_records));
            const uint64_t* units = records.units_of(k, unit_scratch, pairs);
            weights[k].narrow_units.assign(units, units + pairs);  // each from 32 bits
        });
        finish_records(result, count, largest, records, settings.threads, &weights);
        return;
    }
    wide_units total = 0;
    for (const uint64_t units : chunk_units) total += units;
    if (total > max_total_weight_units) throw std::runtime_error(total_weight_problem(0));
    result.counts.records = static_cast<int64_t>(count);
    finish_weighted_graph(result, count == 0 ? 0 : static_cast<int64_t>(largest) + 1, records, records, 1,
                          settings.threads);
}

}  // namespace

void read_bin32(input_source& source, const reader_settings& settings, loaded_graph& result) {
    if (settings.weighted) {
        result.format = input_format::bin32w;
        if (source.random_access()) read_weighted_file(source, settings, result);
        else read_weighted(source, settings, result);
        return;
    }
    result.format = input_format::bin32;
    if (source.random_access()) read_file(source, settings, result);
    else read_stream(source, settings, result);
}

bin32_scan scan_bin32_records(const int32_t* pairs, size_t count, int64_t first_record) {
    return scan(pairs, count, first_record);
}
void fail_bin32_id(const bin32_scan& found) { fail_id(found); }
void fail_bin32_size(uint64_t bytes) { fail_size(bytes); }
bool bin32_ids_are_dense(uint64_t largest, uint64_t records) { return ids_are_dense(largest, records); }
