/*
 * Builds the quoted station record, fills its file name field and strips its quotation marks; the
 * header counts positions from 1, strings from 0.
 */
#include "stationfiles/station_record.h"

#include "common/cp437.h"

std::string station_record_template() {
  std::string record = "\"";
  record.append(40, '-');
  record += " __";
  record += static_cast<char>(cp437_degree);
  record += "__._'N ___";
  record += static_cast<char>(cp437_degree);
  record += "__._'W--(";
  record.append(record_file_name_width, ' ');
  record += ")\"";
  return record;
}

void set_record_file_name(std::string& record, std::string_view file_name) {
  std::string field(file_name.substr(0, record_file_name_width));
  field.resize(record_file_name_width, ' ');
  // Shorter records are padded first: replace throws when its start, index 65, lies beyond the
  // end.
  if (record.size() < station_record_length) record.resize(station_record_length, ' ');
  record.replace(record_file_name_first - 1, record_file_name_width, field);
}

std::string station_title_of(std::string_view record) {
  if (record.size() < 2) return {};
  return std::string(record.substr(1, record.size() - 2));
}
