// graph_gen: a fast, deterministic generator of random test graphs.
//
// Four generators write an edge list to standard output: a first line "n m",
// then m lines "u v" with 0-based endpoints.  The first three give
// multigraphs: repeated edges (and, for "uniform" and "rmat", self-loops) are
// kept; "road" gives a simple graph.
//   uniform N M [SEED]                   M edges with uniform random endpoints
//   rmat SCALE EDGE_FACTOR [SEED [A B C]] R-MAT graph on 2^SCALE vertices
//   planted N M K P [SEED]               sparse background plus a dense
//                                        community on K vertices
//   road W H D R [SEED]                  a W x H grid with random diagonals
//                                        and removed edges (road-like: planar,
//                                        degree <= 8, densest density near 2)
// With --binary before the generator name, the same edges are written as
// little-endian pairs of unsigned 32-bit ids, 8 bytes an edge and no header
// (the bin32 format densest reads).
// With --weighted (before --binary or the generator name, or after
// --binary), every edge also gets an integer weight from 1 to 1000, a hash
// of its endpoints, so that anyone can remake it:
//   weight(u, v) = 1 + splitmix64(min(u, v) * 2^32 + max(u, v)) mod 1000,
// splitmix64(x) being one step of that generator from state x (the state
// advanced by 0x9e3779b97f4a7c15, then its finalizer). Text lines become
// "u v w" (densest --weighted reads them); binary records become 12 bytes,
// the two ids and the weight as a little-endian unsigned 32-bit integer
// (bin32w).
// All randomness comes from xoshiro256** seeded through splitmix64 and is
// turned into integers with exact integer arithmetic only, so one seed gives
// byte-identical output on every platform.

#include <algorithm>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>
#include <system_error>
#include <unordered_set>
#include <utility>
#include <vector>

namespace {

constexpr std::uint64_t kMaxVertices = 2147483647ULL;  // 2^31 - 1
constexpr std::uint64_t kMaxEdges = 1ULL << 30;
constexpr std::uint64_t kMaxScale = 31;
constexpr int kUsageExit = 2;
constexpr int kFailureExit = 1;

const char* const kUsage =
    "usage: graph_gen [--weighted] [--binary] uniform N M [SEED] | rmat SCALE EDGE_FACTOR [SEED [A B C]]"
    " | planted N M K P [SEED] | road W H D R [SEED]\n";

const char* const kHelp =
    "\n"
    "Writes a random graph to standard output: a line \"n m\", then m lines \"u v\"\n"
    "(ids 0 .. n-1); with --binary, the edges as little-endian unsigned 32-bit\n"
    "pairs, 8 bytes an edge, no header. The same arguments give the same bytes.\n"
    "SEED defaults to 1. With --weighted, each edge {u, v} also gets the weight\n"
    "1 + splitmix64(min(u,v) * 2^32 + max(u,v)) mod 1000: lines \"u v w\", binary\n"
    "records of 12 bytes (densest --weighted, --format bin32w).\n"
    "\n"
    "  uniform N M [SEED]     M edges whose two ends are uniform over N vertices\n"
    "                         (repeats and self-loops kept)\n"
    "  rmat SCALE EDGE_FACTOR [SEED [A B C]]\n"
    "                         EDGE_FACTOR * 2^SCALE R-MAT edges on 2^SCALE vertices,\n"
    "                         quadrant probabilities A B C (default 0.57 0.19 0.19),\n"
    "                         ids shuffled (repeats and self-loops kept)\n"
    "  planted N M K P [SEED] M uniform edges between distinct vertices, plus a\n"
    "                         community of K random vertices whose pairs are edges\n"
    "                         with probability P (its size and density on stderr)\n"
    "  road W H D R [SEED]    a road-like simple planar graph: the W x H grid\n"
    "                         (vertex x + W*y), each grid edge removed with\n"
    "                         probability R, and each unit square given one of its\n"
    "                         two diagonals with probability D; degree <= 8, about\n"
    "                         (2 (1 - R) + D) W H edges. With D and R near 0.1 the\n"
    "                         average degree is near 4, the densest subgraph's\n"
    "                         density near 2 and most of the graph in its 2-core:\n"
    "                         road 1000 1000 0.1 0.1\n";

// Set by --binary.
bool binary_output = false;
// Set by --weighted.
bool weighted_output = false;

// Reports a command-line problem together with the usage line and exits.
[[noreturn]] void usage_error(const std::string& message) {
  std::fprintf(stderr, "graph_gen: %s\n%s", message.c_str(), kUsage);
  std::exit(kUsageExit);
}

[[noreturn]] void fatal(const std::string& message) {
  std::fprintf(stderr, "graph_gen: %s\n", message.c_str());
  std::exit(kFailureExit);
}

// ---------------------------------------------------------------------------
// Random numbers

std::uint64_t splitmix64(std::uint64_t& state) {
  state += 0x9E3779B97F4A7C15ULL;
  std::uint64_t z = state;
  z = (z ^ (z >> 30)) * 0xBF58476D1CE4E5B9ULL;
  z = (z ^ (z >> 27)) * 0x94D049BB133111EBULL;
  return z ^ (z >> 31);
}

// xoshiro256** by Blackman and Vigna.
class Rng {
 public:
  // Each (seed, stream) pair gives an independent sequence, so the parts of a
  // generator never share random numbers and can be skipped independently.
  Rng(std::uint64_t seed, std::uint64_t stream) {
    std::uint64_t sm = seed ^ (0xD1B54A32D192ED03ULL * (stream + 1));
    for (std::uint64_t& word : s_) word = splitmix64(sm);
    if ((s_[0] | s_[1] | s_[2] | s_[3]) == 0) s_[0] = 1;  // all-zero is a fixed point
  }

  std::uint64_t next64() {
    const std::uint64_t result = rotl(s_[1] * 5, 7) * 9;
    const std::uint64_t t = s_[1] << 17;
    s_[2] ^= s_[0];
    s_[3] ^= s_[1];
    s_[1] ^= s_[2];
    s_[0] ^= s_[3];
    s_[2] ^= t;
    s_[3] = rotl(s_[3], 45);
    return result;
  }

  std::uint32_t next32() { return static_cast<std::uint32_t>(next64() >> 32); }

  // Uniform integer in [0, bound) for 1 <= bound <= 2^32, without bias
  // (Lemire's multiply-and-reject method).
  std::uint32_t below(std::uint64_t bound) {
    std::uint64_t product = static_cast<std::uint64_t>(next32()) * bound;
    std::uint32_t low = static_cast<std::uint32_t>(product);
    if (low < bound) {
      // (2^32 - bound) mod bound: the number of low values that must be rejected.
      const std::uint32_t threshold =
          static_cast<std::uint32_t>(((1ULL << 32) - bound) % bound);
      while (low < threshold) {
        product = static_cast<std::uint64_t>(next32()) * bound;
        low = static_cast<std::uint32_t>(product);
      }
    }
    return static_cast<std::uint32_t>(product >> 32);
  }

 private:
  static std::uint64_t rotl(std::uint64_t x, int k) { return (x << k) | (x >> (64 - k)); }
  std::uint64_t s_[4];
};

// Random-number streams used by the generators.
enum Stream : std::uint64_t {
  kStreamEdges = 1,
  kStreamPermutation = 2,
  kStreamCommunityVertices = 3,
  kStreamCommunityEdges = 4,
  kStreamShuffle = 5,
  kStreamInterleave = 6,
  kStreamRoad = 7,
};

// Converts a probability in [0, 1] to a 32-bit threshold t so that a uniform
// 32-bit value x satisfies x < t with probability t / 2^32 (t may be 2^32).
std::uint64_t probability_threshold(double p) {
  const double scaled = std::floor(p * 4294967296.0 + 0.5);
  if (!(scaled > 0.0)) return 0;
  if (scaled >= 4294967296.0) return 1ULL << 32;
  return static_cast<std::uint64_t>(scaled);
}

// A keyed bijection of [0, 2^bits): alternating odd multiplications (which
// carry low bits upwards), xor-shifts (which carry high bits downwards) and
// additions, all modulo 2^bits.
class BitPermutation {
 public:
  BitPermutation(unsigned bits, Rng& rng)
      : mask_(bits >= 64 ? ~0ULL : (1ULL << bits) - 1), shift_((bits + 1) / 2) {
    for (int r = 0; r < kRounds; ++r) {
      mul_[r] = (rng.next64() | 1) & mask_;
      add_[r] = rng.next64() & mask_;
    }
  }

  std::uint32_t operator()(std::uint32_t id) const {
    if (mask_ == 0) return 0;
    std::uint64_t x = id;
    for (int r = 0; r < kRounds; ++r) {
      x = (x * mul_[r]) & mask_;
      x ^= x >> shift_;
      x = (x + add_[r]) & mask_;
    }
    return static_cast<std::uint32_t>(x);
  }

 private:
  static constexpr int kRounds = 4;
  std::uint64_t mask_;
  unsigned shift_;
  std::uint64_t mul_[kRounds];
  std::uint64_t add_[kRounds];
};

// ---------------------------------------------------------------------------
// Output

// The weight of edge {u, v} under --weighted (see the top of the file).
std::uint32_t edge_weight(std::uint32_t u, std::uint32_t v) {
  std::uint64_t state = (std::uint64_t{std::min(u, v)} << 32) | std::max(u, v);
  return static_cast<std::uint32_t>(1 + splitmix64(state) % 1000);
}

// Buffers the text output and hands it to fwrite in 1 MiB blocks.
class Writer {
 public:
  Writer() : buffer_(kCapacity), pos_(0) {}
  Writer(const Writer&) = delete;
  Writer& operator=(const Writer&) = delete;

  void header(std::uint64_t n, std::uint64_t m) {
    if (binary_output) return;
    reserve();
    pos_ = put(pos_, n, ' ');
    pos_ = put(pos_, m, '\n');
  }

  void edge(std::uint32_t u, std::uint32_t v) {
    reserve();
    if (binary_output) {
      put_le32(u);
      put_le32(v);
      if (weighted_output) put_le32(edge_weight(u, v));
      return;
    }
    pos_ = put(pos_, u, ' ');
    pos_ = put(pos_, v, weighted_output ? ' ' : '\n');
    if (weighted_output) pos_ = put(pos_, edge_weight(u, v), '\n');
  }

  void finish() {
    flush();
    if (std::fflush(stdout) != 0 || std::ferror(stdout)) fatal_write();
  }

 private:
  static constexpr std::size_t kCapacity = 1 << 20;
  static constexpr std::size_t kMaxRecord = 48;  // two 20-digit numbers and separators

  void reserve() {
    if (kCapacity - pos_ < kMaxRecord) flush();
  }

  std::size_t put(std::size_t at, std::uint64_t value, char separator) {
    char* first = buffer_.data() + at;
    const std::to_chars_result r = std::to_chars(first, first + 20, value);
    *r.ptr = separator;
    return static_cast<std::size_t>(r.ptr + 1 - buffer_.data());
  }

  void put_le32(std::uint32_t value) {
    for (int k = 0; k < 4; ++k) buffer_[pos_++] = static_cast<char>((value >> (8 * k)) & 0xff);
  }

  void flush() {
    if (pos_ == 0) return;
    if (std::fwrite(buffer_.data(), 1, pos_, stdout) != pos_) fatal_write();
    pos_ = 0;
  }

  [[noreturn]] static void fatal_write() {
    fatal(std::string("error writing output: ") + std::strerror(errno));
  }

  std::vector<char> buffer_;
  std::size_t pos_;
};

// ---------------------------------------------------------------------------
// Command-line parsing

// Parses a non-negative decimal integer no larger than max_value.
std::uint64_t parse_count(const char* text, const char* name, std::uint64_t max_value) {
  const std::string arg(text);
  if (!arg.empty() && arg[0] == '-') usage_error(std::string(name) + " must be non-negative, got '" + arg + "'");
  std::uint64_t value = 0;
  const char* end = text + arg.size();
  const std::from_chars_result r = std::from_chars(text, end, value);
  if (arg.empty() || r.ptr != end || (r.ec != std::errc() && r.ec != std::errc::result_out_of_range)) {
    usage_error(std::string(name) + " must be a non-negative integer, got '" + arg + "'");
  }
  if (r.ec == std::errc::result_out_of_range || value > max_value) {
    usage_error(std::string(name) + " must be at most " + std::to_string(max_value) + ", got '" + arg + "'");
  }
  return value;
}

std::uint64_t parse_seed(const char* text) {
  return parse_count(text, "SEED", ~0ULL);
}

// Parses a probability: a finite decimal number in [0, 1].
double parse_probability(const char* text, const char* name) {
  const std::string arg(text);
  char* end = nullptr;
  errno = 0;
  const double value = std::strtod(text, &end);
  if (arg.empty() || end != text + arg.size() || !std::isfinite(value)) {
    usage_error(std::string(name) + " must be a number in [0, 1], got '" + arg + "'");
  }
  if (!(value >= 0.0 && value <= 1.0)) {
    usage_error(std::string(name) + " must lie in [0, 1], got '" + arg + "'");
  }
  return value;
}

// ---------------------------------------------------------------------------
// Generators

// uniform N M [SEED]
void generate_uniform(int argc, char** argv) {
  if (argc < 2 || argc > 3) usage_error("uniform takes N M [SEED]");
  const std::uint64_t n = parse_count(argv[0], "N", kMaxVertices);
  const std::uint64_t m = parse_count(argv[1], "M", kMaxEdges);
  const std::uint64_t seed = argc > 2 ? parse_seed(argv[2]) : 1;
  if (n == 0 && m > 0) usage_error("N must be positive when M > 0");

  Rng rng(seed, kStreamEdges);
  Writer out;
  out.header(n, m);
  for (std::uint64_t i = 0; i < m; ++i) {
    const std::uint32_t u = rng.below(n);
    const std::uint32_t v = rng.below(n);
    out.edge(u, v);
  }
  out.finish();
}

// rmat SCALE EDGE_FACTOR [SEED [A B C]]
void generate_rmat(int argc, char** argv) {
  if (argc != 2 && argc != 3 && argc != 6) usage_error("rmat takes SCALE EDGE_FACTOR [SEED [A B C]]");
  const std::uint64_t scale = parse_count(argv[0], "SCALE", kMaxScale);
  const std::uint64_t edge_factor = parse_count(argv[1], "EDGE_FACTOR", kMaxEdges);
  const std::uint64_t seed = argc > 2 ? parse_seed(argv[2]) : 1;
  double a = 0.57, b = 0.19, c = 0.19;
  if (argc == 6) {
    a = parse_probability(argv[3], "A");
    b = parse_probability(argv[4], "B");
    c = parse_probability(argv[5], "C");
  }
  // A tiny tolerance lets inputs such as "0.5 0.3 0.2", whose decimal sum is
  // exactly 1, pass despite binary rounding.
  if (a + b + c > 1.0 + 1e-12) usage_error("A + B + C must be at most 1");
  const std::uint64_t n = 1ULL << scale;
  const std::uint64_t m = edge_factor << scale;
  if (m > kMaxEdges) {
    usage_error("EDGE_FACTOR * 2^SCALE must be at most " + std::to_string(kMaxEdges));
  }

  // Cumulative quadrant thresholds on a 32-bit uniform value x: quadrant
  // q = [x >= t1] + [x >= t2] + [x >= t3], where q = 2 * row_bit + column_bit.
  const std::uint64_t t1 = probability_threshold(a);
  const std::uint64_t t2 = std::max(t1, probability_threshold(a + b));
  const std::uint64_t t3 = std::max(t2, probability_threshold(a + b + c));

  Rng perm_rng(seed, kStreamPermutation);
  const BitPermutation relabel(static_cast<unsigned>(scale), perm_rng);
  Rng rng(seed, kStreamEdges);
  const unsigned levels = static_cast<unsigned>(scale);

  Writer out;
  out.header(n, m);
  for (std::uint64_t i = 0; i < m; ++i) {
    std::uint64_t u = 0, v = 0;
    // Two levels of the recursion per 64-bit random word.
    unsigned level = 0;
    for (; level + 2 <= levels; level += 2) {
      const std::uint64_t word = rng.next64();
      const std::uint64_t x0 = word >> 32;
      const std::uint64_t x1 = word & 0xFFFFFFFFULL;
      const unsigned q0 = static_cast<unsigned>(x0 >= t1) + (x0 >= t2) + (x0 >= t3);
      const unsigned q1 = static_cast<unsigned>(x1 >= t1) + (x1 >= t2) + (x1 >= t3);
      u = (u << 2) | ((q0 >> 1) << 1) | (q1 >> 1);
      v = (v << 2) | ((q0 & 1) << 1) | (q1 & 1);
    }
    if (level < levels) {
      const std::uint64_t x = rng.next32();
      const unsigned q = static_cast<unsigned>(x >= t1) + (x >= t2) + (x >= t3);
      u = (u << 1) | (q >> 1);
      v = (v << 1) | (q & 1);
    }
    out.edge(relabel(static_cast<std::uint32_t>(u)), relabel(static_cast<std::uint32_t>(v)));
  }
  out.finish();
}

// Picks k distinct vertices of [0, n) (Floyd's sampling algorithm), in the
// order in which they were drawn.
std::vector<std::uint32_t> sample_vertices(std::uint64_t n, std::uint64_t k, Rng& rng) {
  std::vector<std::uint32_t> chosen;
  chosen.reserve(k);
  std::unordered_set<std::uint32_t> seen;
  seen.reserve(k);
  for (std::uint64_t j = n - k; j < n; ++j) {
    std::uint32_t t = rng.below(j + 1);
    if (!seen.insert(t).second) {
      t = static_cast<std::uint32_t>(j);
      seen.insert(t);
    }
    chosen.push_back(t);
  }
  return chosen;
}

// planted N M K P [SEED]
void generate_planted(int argc, char** argv) {
  if (argc < 4 || argc > 5) usage_error("planted takes N M K P [SEED]");
  const std::uint64_t n = parse_count(argv[0], "N", kMaxVertices);
  const std::uint64_t m_background = parse_count(argv[1], "M", kMaxEdges);
  const std::uint64_t k = parse_count(argv[2], "K", kMaxVertices);
  const double p = parse_probability(argv[3], "P");
  const std::uint64_t seed = argc > 4 ? parse_seed(argv[4]) : 1;
  if (k < 1) usage_error("K must be at least 1");
  if (k > n) usage_error("K must be at most N");
  if (m_background > 0 && n < 2) usage_error("N must be at least 2 when M > 0");

  const std::uint64_t pairs = k * (k - 1) / 2;
  const std::uint64_t threshold = probability_threshold(p);
  // The community can contribute up to every pair, so the largest possible
  // total must respect the edge limit.
  if (threshold > 0 && m_background + pairs > kMaxEdges) {
    usage_error("M + K*(K-1)/2 must be at most " + std::to_string(kMaxEdges) + " when P > 0");
  }

  // Community edges: every pair of community vertices independently, with a
  // random orientation.
  std::vector<std::pair<std::uint32_t, std::uint32_t>> community;
  if (threshold > 0 && k >= 2) {
    Rng vertex_rng(seed, kStreamCommunityVertices);
    const std::vector<std::uint32_t> members = sample_vertices(n, k, vertex_rng);
    Rng edge_rng(seed, kStreamCommunityEdges);
    for (std::size_t i = 0; i < members.size(); ++i) {
      for (std::size_t j = i + 1; j < members.size(); ++j) {
        const std::uint64_t word = edge_rng.next64();
        if ((word >> 32) < threshold) {
          if (word & 1) {
            community.emplace_back(members[i], members[j]);
          } else {
            community.emplace_back(members[j], members[i]);
          }
        }
      }
    }
    // Fisher-Yates shuffle of the community edges.
    Rng shuffle_rng(seed, kStreamShuffle);
    for (std::size_t i = community.size(); i > 1; --i) {
      const std::size_t j = shuffle_rng.below(i);
      std::swap(community[i - 1], community[j]);
    }
  }
  const std::uint64_t e_community = community.size();
  const std::uint64_t m_total = m_background + e_community;
  std::fprintf(stderr, "planted community: %llu vertices, %llu edges, density E/K = %.6f\n",
               static_cast<unsigned long long>(k), static_cast<unsigned long long>(e_community),
               static_cast<double>(e_community) / static_cast<double>(k));

  // The background edges are independent and identically distributed, so a
  // uniform shuffle of all edges amounts to placing the (already shuffled)
  // community edges at uniformly random positions: each position takes a
  // community edge with probability (community edges left) / (positions left).
  // Background edges are then drawn on the fly, which keeps memory small.
  Rng background_rng(seed, kStreamEdges);
  Rng interleave_rng(seed, kStreamInterleave);
  Writer out;
  out.header(n, m_total);
  std::size_t next_community = 0;
  for (std::uint64_t left = m_total; left > 0; --left) {
    const std::uint64_t community_left = e_community - next_community;
    if (community_left > 0 && interleave_rng.below(left) < community_left) {
      out.edge(community[next_community].first, community[next_community].second);
      ++next_community;
    } else {
      // Uniform ordered pair of distinct vertices.
      const std::uint32_t u = background_rng.below(n);
      std::uint32_t v = background_rng.below(n - 1);
      if (v >= u) ++v;
      out.edge(u, v);
    }
  }
  out.finish();
}

// road W H D R [SEED]: the grid's vertex (x, y) is x + W y. Its edges are
// walked row by row, and for each vertex: the one to the right, the one
// below, and the diagonal of the square below-right. Every one of these
// draws its random word whether or not it exists, so the count pass and the
// writing pass see the same graph.
class RoadWalk {
 public:
  RoadWalk(std::uint64_t w, std::uint64_t h, double diagonal, double removed, std::uint64_t seed)
      : w_(w), h_(h), diagonal_(probability_threshold(diagonal)), kept_(probability_threshold(1.0 - removed)),
        seed_(seed) {}

  template <class Visit>
  void walk(Visit&& visit) const {
    Rng rng(seed_, kStreamRoad);
    for (std::uint64_t y = 0; y < h_; ++y) {
      for (std::uint64_t x = 0; x < w_; ++x) {
        const std::uint64_t u = x + w_ * y;
        const std::uint64_t word = rng.next64();
        if (x + 1 < w_ && (word >> 32) < kept_) visit(u, u + 1);
        if (y + 1 < h_ && (word & 0xFFFFFFFFULL) < kept_) visit(u, u + w_);
        const std::uint64_t square = rng.next64();
        if (x + 1 < w_ && y + 1 < h_ && (square >> 32) < diagonal_) {
          if (square & 1) {
            visit(u, u + w_ + 1);
          } else {
            visit(u + 1, u + w_);
          }
        }
      }
    }
  }

 private:
  std::uint64_t w_, h_, diagonal_, kept_, seed_;
};

void generate_road(int argc, char** argv) {
  if (argc < 4 || argc > 5) usage_error("road takes W H D R [SEED]");
  const std::uint64_t w = parse_count(argv[0], "W", kMaxVertices);
  const std::uint64_t h = parse_count(argv[1], "H", kMaxVertices);
  const double diagonal = parse_probability(argv[2], "D");
  const double removed = parse_probability(argv[3], "R");
  const std::uint64_t seed = argc > 4 ? parse_seed(argv[4]) : 1;
  if (w < 1 || h < 1) usage_error("W and H must be at least 1");
  if (w * h > kMaxVertices) usage_error("W * H must be at most " + std::to_string(kMaxVertices));
  if (3 * w * h > kMaxEdges) usage_error("3 * W * H must be at most " + std::to_string(kMaxEdges));

  const RoadWalk road(w, h, diagonal, removed, seed);
  std::uint64_t m = 0;
  road.walk([&m](std::uint64_t, std::uint64_t) { ++m; });
  Writer out;
  out.header(w * h, m);
  road.walk([&out](std::uint64_t u, std::uint64_t v) {
    out.edge(static_cast<std::uint32_t>(u), static_cast<std::uint32_t>(v));
  });
  out.finish();
}

int run(int argc, char** argv) {
  for (;;) {
    if (argc >= 2 && std::strcmp(argv[1], "--binary") == 0) binary_output = true;
    else if (argc >= 2 && std::strcmp(argv[1], "--weighted") == 0) weighted_output = true;
    else break;
    --argc;
    ++argv;
  }
  if (argc < 2) usage_error("missing generator name (uniform, rmat, planted or road)");
  const std::string mode(argv[1]);
  if (mode == "-h" || mode == "--help") {
    std::fputs(kUsage, stdout);
    std::fputs(kHelp, stdout);
    return 0;
  }
  if (mode == "uniform") {
    generate_uniform(argc - 2, argv + 2);
  } else if (mode == "rmat") {
    generate_rmat(argc - 2, argv + 2);
  } else if (mode == "planted") {
    generate_planted(argc - 2, argv + 2);
  } else if (mode == "road") {
    generate_road(argc - 2, argv + 2);
  } else {
    usage_error("unknown generator '" + mode + "' (expected uniform, rmat, planted or road)");
  }
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  try {
    return run(argc, argv);
  } catch (const std::bad_alloc&) {
    fatal("out of memory");
  }
}
