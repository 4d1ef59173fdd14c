// Vertex numbers for edges given as two columns of integers in the caller's
// memory (a NumPy array of shape (m, 2), two index arrays of a sparse
// matrix), read in place through their strides, in any integer type.
//
// Ids as they are: when every id lies in 0 .. 4m + 1023, vertex u is id u
// (n = largest id + 1, as in the native and bin32 formats; ids that do not
// occur are isolated vertices, marked so that they are never reported).
// Otherwise (negative ids, or few ids spread far apart) the ids are
// numbered densely in the order of first appearance, reading the rows in
// order, through a hash table (no sort). The numbering changes no result:
// the ids reported back are the same either way.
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

struct numbered_edges {
    int64_t n = 0;
    std::vector<int32_t> records;  // 2 per row: the vertex numbers of its ends
    std::vector<uint64_t> labels;  // the id of each vertex (bit patterns of int64 when signed); empty: u is id u
    std::vector<char> absent;      // ids as they are: absent[u] != 0 when id u does not occur; empty: all occur
    bool signed_labels = false;
};

// Numbers the ids as described above. std::runtime_error when more than
// 2^31 - 1 vertices would be needed.
numbered_edges number_edges(const id_columns& ids);

// Vertex numbers given directly: every value must lie in [0, n). The
// message of the std::runtime_error for one that does not names its row.
numbered_edges number_indices(const id_columns& ids, int64_t n);
