/*
 * Sizes a tree item's label first, then converts the text straight into its buffer.
 */
#include "app/TreeItem.h"

#include "core/utf8.h"

using namespace FX;

TreeItem::TreeItem(std::string_view latin1, FXIcon* open, FXIcon* closed, void* data)
    : FXTreeItem(FXString::null, open, closed, data), node(0), levelmade(false) {
  // Latin-1 bytes from 0x80 up take two in UTF-8: "Grün" grows from 4 to 5.
  const std::size_t length = Utf8LengthOfLatin1(latin1.data(), latin1.size());
  if (length == 0) return;
  label.length(static_cast<FXint>(length));
  WriteUtf8FromLatin1(latin1.data(), latin1.size(), &label[0]);
}
