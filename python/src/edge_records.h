// Vertex numbers for edges given as two columns of integers in the caller's
// memory (a NumPy array of shape (m, 2), two index arrays of a sparse
// matrix), read in place through their strides, in any integer type.
//
// Ids as they are: when every id lies in 0 .. 4m + 1023, vertex u is id u
// (n = largest id + 1, as in the native and bin32 formats; ids that do not
// occur are isolated vertices, told apart afterwards so that they are never
// reported). Then nothing is copied: the rows are turned into vertex numbers
// a block at a time as the graph builder asks for them, on its threads, and
// 32-bit pairs in a C-ordered array are handed over as they are.
// Otherwise (negative ids, or few ids spread far apart) the ids are numbered
// densely in the order of first appearance through a hash table, into
// records. The numbering changes no result: the ids reported back are the
// same either way.
#pragma once

#include <cstddef>
#include <cstdint>
#include <vector>

struct id_column {
    const char* base = nullptr;  // the first row's value
    std::ptrdiff_t stride = 0;   // bytes from one row's value to the next
};

struct id_columns {
    id_column first;
    id_column second;
    int64_t rows = 0;
    int item_size = 8;  // 1, 2, 4 or 8 bytes
    bool is_signed = true;
};

struct numbering {
    id_columns ids;
    int64_t n = 0;
    bool in_place = false;         // vertex u is id u (or index u)
    std::vector<int32_t> records;  // otherwise: the 2 vertex numbers of each row
    std::vector<uint64_t> labels;  // otherwise: the id of each vertex (bit patterns of int64 when signed)
    bool signed_labels = false;
};

// Numbers the ids as described above, on `threads` threads.
// std::runtime_error when more than 2^31 - 1 vertices would be needed.
numbering number_edges(const id_columns& ids, int threads);

// Vertex numbers given directly: every value must lie in [0, n); the
// message of the std::runtime_error for one that does not names its row.
numbering number_indices(const id_columns& ids, int64_t n, int threads);

// The vertex numbers of rows [first, first + count), 2 per row, at the
// pointer returned: `out` (room for 2 * count), or the caller's memory when
// it holds them already as 32-bit pairs. Safe on several threads at once.
const int32_t* vertex_numbers(const numbering& numbered, int64_t first, int64_t count, int32_t* out);

// For ids as they are: clears isolated[u] for every vertex u that occurs in
// some row, so that what stays set never occurred.
void clear_occurring(const numbering& numbered, std::vector<char>& isolated, int threads);
