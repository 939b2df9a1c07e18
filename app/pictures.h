// The browser's pictures and icons: the GIF files of app/pictures/, compiled in as byte arrays by
// the build (embed_pictures.cmake). FOX takes each picture's size from its GIF header.
#ifndef ORDOVIS_APP_PICTURES_H_
#define ORDOVIS_APP_PICTURES_H_

extern const unsigned char start2[];            // splash, 480 x 308
extern const unsigned char welcome[];           // left strip of the dialogs, 150 x 376
extern const unsigned char know[];              // welcome and Tips dialogs, 400 x 300
extern const unsigned char about[];             // About dialog, 400 x 300
extern const unsigned char search_gif20x16[];   // search button, 20 x 16
extern const unsigned char minifolderopen[];    // open chapter, group and node code, 16 x 16
extern const unsigned char minifolderclosed[];  // closed chapter, group and node code, 16 x 16
extern const unsigned char minidoc[];           // leaf code and search hit, 16 x 16

#endif  // ORDOVIS_APP_PICTURES_H_
