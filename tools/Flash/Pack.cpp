/*
 * Packs data into runs of literal bytes that alternate with repeats of earlier data. Pack walks
 * forward, asks RepeatFinder for the longest match at each position it reaches, and writes a
 * literal count, the literals, a repeat length and a distance. The finder indexes the data as it
 * goes, so positions must not decrease. A repeat length of 0 ends the stream.
 */
#include "Flash/Pack.h"

#include <Library/MathLib.h>

#include <algorithm>
#include <unordered_map>

#include "Reset/Unpack.h"

namespace Flash {
namespace {

// Unpacking pays for each step, not for each byte, so shorter repeats would cost more time than they save room.
constexpr UINTN SHORTEST_REPEAT = 12;

struct Repeat {
  UINTN Length;
  UINTN Distance;
};

// Writes the lowest digit first and marks each byte that has another behind it.
void AppendNumber(Blob& Packed, UINTN Value) {
  for (; Value >= PACKED_NUMBER_GOES_ON; Value /= PACKED_NUMBER_GOES_ON) {
    Packed.push_back(Value % PACKED_NUMBER_GOES_ON | PACKED_NUMBER_GOES_ON);
  }
  Packed.push_back(Value);
}

// Remembers where each word of the data has been seen before.
class RepeatFinder {
 public:
  explicit RepeatFinder(Bytes Data) : Data{Data} {}

  Repeat LongestAt(UINTN Position) {
    Repeat Best{};
    if (Position + SHORTEST_REPEAT > Data.size()) {
      return Best;
    }
    // Indexes just the words that end by Position, so a repeat starts at least one word back. It
    // may still run on into its own output.
    for (; Indexed + UNPACK_WORD_SIZE <= Position; ++Indexed) {
      Places[UnalignedRead64(&Data[Indexed])].push_back(Indexed);
    }
    const std::span Candidates{Places[UnalignedRead64(&Data[Position])]};
    for (const UINTN Earlier : Candidates.last(std::min(Candidates.size(), MOST_CANDIDATES))) {
      const Bytes Rest = Data.subspan(Position);
      const UINTN Length = std::mismatch(Rest.begin(), Rest.end(), Data.begin() + Earlier).first - Rest.begin();
      // Later candidates lie nearer, so a tie goes to the shorter distance.
      if (Length >= Best.Length) {
        Best = {Length, Position - Earlier};
      }
    }
    return Best;
  }

 private:
  static constexpr UINTN MOST_CANDIDATES = 16;

  Bytes Data;
  UINTN Indexed = 0;
  std::unordered_map<UINT64, std::vector<UINTN>> Places;
};

}  // namespace

Blob Pack(Bytes Data) {
  RepeatFinder Finder{Data};
  Blob Packed;
  UINTN Done = 0;
  const auto AppendLiteralsUpTo = [&](UINTN End) {
    AppendNumber(Packed, End - Done);
    Append(Packed, Data.subspan(Done, End - Done));
  };

  for (UINTN Position = 0; Position < Data.size();) {
    const auto [Length, Distance] = Finder.LongestAt(Position);
    if (Length < SHORTEST_REPEAT) {
      ++Position;
      continue;
    }
    AppendLiteralsUpTo(Position);
    AppendNumber(Packed, Length);
    AppendNumber(Packed, Distance);
    Done = Position += Length;
  }
  AppendLiteralsUpTo(Data.size());
  AppendNumber(Packed, 0);
  return Packed;
}

}  // namespace Flash
