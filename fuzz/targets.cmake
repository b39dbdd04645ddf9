# The fuzz targets: fuzz/fuzz_<name>.cpp each, corpus in fuzz/corpus/<name>/.
set(QUINTREL_FUZZ_TARGETS
  parse_number
  date_time
  section_file
  filter_file
  export_reader
  select_rows)
