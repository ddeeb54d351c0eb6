/*
 * Settles each setting of a check on its own and keeps a word for its source beside the value, so
 * that the report can name both. settle runs first; take_stated_frequency may then fill a
 * frequency still missing, and describe turns the outcome into one line of text. Table and
 * frequency may stay empty throughout, but describe relies on a side and an offset, which settle
 * fills whenever it sets no fault.
 */
#include "check/settings.h"

#include "check/text_format.h"

namespace cavmap {
namespace {

template <typename Value>
Setting<Value> pick(const std::optional<Value>& given, const std::optional<Value>& recorded,
                    const std::optional<Value>& fallback = std::nullopt) {
  if (given) return {given, from_given};
  if (recorded) return {recorded, from_record};
  if (fallback) return {fallback, from_default};
  return {};
}

}  // namespace

Settled settle(const std::optional<MapRecordFile>& record, const GivenSettings& given) {
  std::optional<std::string> recorded_table;
  std::optional<int> recorded_side;
  std::optional<double> recorded_offset;
  std::optional<double> recorded_frequency;
  Settled settled;
  if (record) {
    recorded_table = record->table_path();
    recorded_side = record->side;
    recorded_offset = record->offset_cm;
    recorded_frequency = record->frequency_mhz;
    // Without this stop, pick would fall through to the default, and a record that lost its offset
    // would be checked at 0 cm.
    if (!given.offset && !recorded_offset) {
      settled.fault = "the record's offset is not a finite number: give --offset";
      return settled;
    }
  }
  MapSettings& settings = settled.settings;
  settings.table = pick(given.table, recorded_table);
  settings.side = pick(given.side, recorded_side, std::optional<int>(-1));
  // The default of 0.0 is reached only without a record, since a record lacking its offset has
  // returned above unless one was given.
  settings.offset = pick(given.offset, recorded_offset, std::optional<double>(0.0));
  settings.frequency = pick(given.frequency, recorded_frequency);
  return settled;
}

void take_stated_frequency(MapSettings& settings, std::optional<double> stated_mhz) {
  // A stated 0 counts as no frequency, so the setting stays empty.
  if (settings.frequency.value || !stated_mhz || *stated_mhz == 0.0) return;
  settings.frequency = {stated_mhz, from_table};
}

std::string describe(const MapSettings& settings) {
  std::string text = "settings: ";
  if (settings.table.value) {
    text += "table " + *settings.table.value + " (" + settings.table.source + ")";
  } else {
    text += "no table";
  }
  // Side and offset are read without a test: the settings of a Settled with a fault have neither.
  text += ", side " + std::to_string(*settings.side.value) + " (" + settings.side.source + ")";
  text += ", offset " + format_number("%g", *settings.offset.value) + " cm (" +
          settings.offset.source + ")";
  if (settings.frequency.value) {
    text += ", frequency " + format_number("%.7g", *settings.frequency.value) + " MHz (" +
            settings.frequency.source + ")";
  } else {
    text += ", no frequency (none given or stated)";
  }
  return text;
}

}  // namespace cavmap
