# cmake -DFROM=DIR -DTO=DIR -P copy_edition.cmake: copies the files an import
# puts into a folder (its databases and its manifest) from one folder to
# another, whatever databases the catalogue holds.
file(GLOB edition_files ${FROM}/data*.dat ${FROM}/data*.ndx ${FROM}/ordovis.manifest)
file(COPY ${edition_files} DESTINATION ${TO})
