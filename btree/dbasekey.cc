/*
 * Copies a key between its object and its node image with memcpy, so entry needs no alignment but
 * must not overlap the key's own bytes.
 */
#include "btree/dbasekey.h"

#include <string.h>

DatabaseKeyB::DatabaseKeyB(void* key_data) : branch(0), key_data(key_data) {}

DatabaseKeyB::~DatabaseKeyB() {}

void DatabaseKeyB::StoreEntry(unsigned char* entry) const {
  memcpy(entry, &branch, sizeof(branch));
  memcpy(entry + sizeof(branch), key_data, KeySize());
}

void DatabaseKeyB::LoadEntry(const unsigned char* entry) {
  memcpy(&branch, entry, sizeof(branch));
  memcpy(key_data, entry + sizeof(branch), KeySize());
}

void DatabaseKeyB::CopyFrom(const DatabaseKeyB& key) {
  branch = key.branch;
  memcpy(key_data, key.key_data, KeySize());
}
