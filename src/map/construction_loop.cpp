#include "map/construction_loop.h"

#include "map/binary_map.h"
#include "map/plane_generator.h"
#include "map/text_map.h"

namespace cavmap {
namespace {

constexpr std::int32_t progress_every = 10;  // planes

// Each record is formatted straight into the stream's buffer: no copy, no allocation, and
// a system call only when a buffer of many records is full. The transfer state is set
// before the bytes are reserved, so a write that fails names the right stream and form.
void write_text_line(Streams& streams, const MapRecord& record) {
  Stream& text_map = streams.text_map();
  streams.transfer.begin_text(text_map.unit(), text_map_format, Direction::writing);
  format_text_map_line(record, text_map.reserve(text_map_line_size));
  text_map.commit(text_map_line_size);
  streams.transfer.clear_format();
}

// The binary record leaves the recorded format alone.
void write_binary_record(Streams& streams, const MapRecord& record) {
  Stream& binary_map = streams.binary_map();
  streams.transfer.unit = binary_map.unit();
  streams.transfer.direction = Direction::writing;
  streams.transfer.formatted = false;
  encode_binary_record(
      record, reinterpret_cast<unsigned char*>(binary_map.reserve(binary_map_record_size)));
  binary_map.commit(binary_map_record_size);
}

// The conversion's sink: a progress token at every tenth plane, before its points, then the
// plane's records written, a text map line and a binary map record for each point.
class MapWriter final : public PlaneSink {
 public:
  MapWriter(Streams& streams, Console& console)
      : streams_(streams), console_(console), with_text_map_(streams.text_map().is_open()) {}

  void begin(std::int32_t /*place*/, std::int32_t plane) override {
    if (plane % progress_every == 0) {
      console_.progress_token(plane);
      console_.flush();
    }
  }

  void take(const MapPlane& plane) override {
    // The choice is made once a plane, not once a point, where it would cost a run more
    // than the rest of its set-up.
    if (with_text_map_) {
      for (const MapRecord& record : plane.records) {
        write_text_line(streams_, record);
        write_binary_record(streams_, record);
      }
    } else {
      for (const MapRecord& record : plane.records) write_binary_record(streams_, record);
    }
  }

 private:
  Streams& streams_;
  Console& console_;
  // A run may leave the text map out: the binary map is the same either way.
  const bool with_text_map_;
};

}  // namespace

void build_map(Streams& streams, Console& console, const FieldGrid& grid, const OutputMesh& mesh,
               std::int32_t ISIDE) {
  MapWriter writer(streams, console);
  for_each_plane(grid, mesh, ISIDE, writer);
}

}  // namespace cavmap
