// Numbering vertex names.
#include "name_ids.h"

#include <algorithm>
#include <stdexcept>

#include "utf8_text.h"
#include "memory_check.h"
#include "parallel_failure.h"
#include "parallel_steps.h"
#include "reader.h"

uint32_t local_names::id_of(std::string_view name) {
    const auto found = index_.find(name);
    if (found != index_.end()) return found->second;
    names_.emplace_back(name);
    // The id is the name's position in names_, which is what lets name(id) find it again.
    const uint32_t id = static_cast<uint32_t>(names_.size() - 1);
    // The key must view the stored copy, not the argument, whose text may be gone by the next
    // lookup.
    index_.emplace(names_.back(), id);
    return id;
}

const char* name_problem(std::string_view name) {
    if (name.empty()) return "is empty";
    for (size_t i = 0; i < name.size();) {
        const unsigned char c = static_cast<unsigned char>(name[i]);
        if (c < 0x20 || c == 0x7f) return "holds a control character";
        if (c < 0x80) {
            ++i;
            continue;
        }
        // The reads of name[i + 1] and name[i + 2] below rely on a nonzero length meaning that the
        // whole sequence lies inside the name.
        const size_t length = utf8_sequence_length(name, i);
        if (length == 0) return "is not UTF-8 text";
        // The C1 controls U+0080 to U+009F (among them U+0085, the next
        // line), and Unicode's own line breaks: a reader that ends lines at
        // them would split a one-name-per-line output there.
        const unsigned char second = static_cast<unsigned char>(name[i + 1]);
        // U+0080 to U+009F are encoded as C2 80 to C2 9F, so C2 A0, the no-break space, passes.
        if (c == 0xc2 && second < 0xa0) return "holds a control character";
        if (c == 0xe2 && second == 0x80 && name[i + 2] == '\xa8') return "holds a line separator";
        if (c == 0xe2 && second == 0x80 && name[i + 2] == '\xa9') return "holds a paragraph separator";
        i += length;
    }
    return nullptr;
}

bool is_header_word(std::string_view field) {
    static const char* const words[] = {"source",   "target",   "src",        "dst",      "dest",     "destination",
                                        "from",     "to",       "fromnodeid", "tonodeid", "fromnode", "tonode",
                                        "node1",    "node2",    "nodea",      "nodeb",    "id1",      "id2",
                                        "sourceid", "targetid", "head",       "tail",     "vertex1",  "vertex2"};
    std::string key;
    for (const char c : field) {
        // Spaces are dropped too: "From_Node ID" becomes "fromnodeid". The key must then equal a
        // word entirely, so "sources" is no match.
        if (c == '_' || c == '-' || c == '.' || c == ' ') continue;
        key += (c >= 'A' && c <= 'Z') ? static_cast<char>(c - 'A' + 'a') : c;
    }
    for (const char* word : words)
        if (key == word) return true;
    return false;
}

vertex_names dense_name_ids(std::vector<local_names>& names, std::vector<id_column>& ids,
                            std::vector<std::vector<int32_t>>& dense, int threads) {
    // 1. Every block's names with where they come from, sorted by name.
    struct entry {
        std::string_view name;
        uint32_t block;
        uint32_t local;
    };
    size_t total = 0;
    std::vector<size_t> first(names.size() + 1, 0);
    // Prefix sums give each block its own slice of `all`: sizes 3, 0, 2 give 0, 3, 3, 5. The
    // threads can therefore fill it without locking.
    for (size_t k = 0; k < names.size(); ++k) first[k + 1] = first[k] + names[k].size();
    total = first.back();
    check_memory(32 * static_cast<uint64_t>(total), "the names of " + std::to_string(total) + " vertices");
    std::vector<entry> all(total);
    const int team = threads_for_work(names.size(), 1, threads);
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
    for (size_t k = 0; k < names.size(); ++k)
        for (size_t i = 0; i < names[k].size(); ++i)
            all[first[k] + i] = {names[k].name(i), static_cast<uint32_t>(k), static_cast<uint32_t>(i)};
    // Block and local number break ties, so no two entries compare equal and the sort drops none
    // as a duplicate. A name found in two blocks must keep both entries, or one block's map would
    // miss a number.
    const auto by_name = [](const entry& a, const entry& b) {
        return a.name != b.name ? a.name < b.name : (a.block != b.block ? a.block < b.block : a.local < b.local);
    };
    parallel_sort_unique(all, threads, by_name);

    // 2. Global numbers in name order, and each block's map to them.
    std::vector<std::vector<int32_t>> global(names.size());
    for (size_t k = 0; k < names.size(); ++k) global[k].resize(names[k].size());
    vertex_names result;
    result.starts.push_back(0);
    int64_t next = -1;
    for (size_t i = 0; i < all.size(); ++i) {
        // Equal names are adjacent after the sort and share one number. Blocks {b, a} and {b} sort
        // to a, b, b, giving the maps {1, 0} and {1}.
        if (i == 0 || all[i].name != all[i - 1].name) {
            ++next;
            // Checked before the number is narrowed to int32_t below.
            if (next >= max_vertex_count)
                throw std::runtime_error("more than " + std::to_string(max_vertex_count) + " distinct vertex names");
            result.bytes.append(all[i].name);
            // Name i spans starts[i] to starts[i + 1], so starts has one entry more than there are
            // names: "a" and "bc" give 0, 1, 3.
            result.starts.push_back(result.bytes.size());
        }
        global[all[i].block][all[i].local] = static_cast<int32_t>(next);
    }
    // Swapping with an empty vector frees the storage now, where clear() would keep it. The views
    // in it also end here, before step 3 drops the strings they point to.
    std::vector<entry>().swap(all);

    // 3. The blocks' records in global numbers.
    dense.assign(ids.size(), {});
    parallel_failure failure;
#pragma omp parallel for num_threads(team) schedule(dynamic, 1)
    for (size_t k = 0; k < ids.size(); ++k) {
        // An exception must not leave an OpenMP loop body, so it is held here and thrown again
        // after the loop.
        failure.run([&] {
            dense[k].resize(ids[k].size());
            for (size_t i = 0; i < ids[k].size(); ++i) dense[k][i] = global[k][static_cast<size_t>(ids[k][i])];
            // Each block's input goes as soon as it is mapped, which limits how much is held
            // twice. The names' text is already in result.bytes.
            ids[k].release();
            names[k] = local_names();
        });
    }
    failure.rethrow();
    return result;
}
