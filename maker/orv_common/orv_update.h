#ifndef ORV_UPDATE_H
#define ORV_UPDATE_H

/* Reading the maker's update document (its format is described in docs/update-document.md):
 * given the fetched bytes and what is installed, it reports the items the server offers
 * that are newer. The document comes from the network and is not trusted: any byte
 * sequence is safe to pass, and one the parser cannot use simply offers nothing.
 *
 * Texts are NUL-terminated UTF-16 strings in the host's byte order. The records have the
 * host's pointer size; the field order is fixed. */

#include "maker/orv_common/orv_common.h"

#include <stdint.h>

#ifdef __cplusplus
extern "C" {
typedef char16_t orv_char16;
#else
#include <uchar.h>
typedef char16_t orv_char16;
#endif

/* One installed part, as the caller describes it. */
typedef struct tnoticeCFGItem
{
    const orv_char16* itemname;     /* the name the document's items refer to, e.g. "main" */
    const orv_char16* pshowname;    /* shown when the document gives no name of its own */
    const orv_char16* pversiondata; /* the installed version, dotted numbers */
    int32_t versionCompareMode;     /* 0; no other mode is defined */
} tnoticeCFGItem;

/* The caller's configuration; it and its texts need only live during the call. */
typedef struct tnoticeCFG
{
    int32_t itemcount;
    const tnoticeCFGItem* pitems;
} tnoticeCFG;

/* One offered item. Every text is present (possibly empty); the library owns them. */
typedef struct tnoticeItem
{
    orv_char16* pitemname;
    orv_char16* pversionNew;   /* the version on the server */
    orv_char16* pversionLocal; /* the installed version it is newer than */
    orv_char16* pfilename;
    orv_char16* pfileRelativePath;
    orv_char16* pfilelink; /* always an http: or https: address */
    int32_t linkmethod;
    orv_char16* pcaption;          /* the description */
    orv_char16* pshowname;         /* the caption to show; may be empty */
    int32_t versionCompareMode;    /* 1: the description alone describes the item */
    int32_t subitemscount;         /* always 0 */
    struct tnoticeItem* psubitems; /* always none */
} tnoticeItem;

typedef struct tnoticeItems
{
    int32_t itemscount; /* items on offer, at most ORV_UPDATE_MAX_OFFERED */
    tnoticeItem* pitems;
} tnoticeItems;

/* The most items one result offers; further newer items in a document are left out. */
#define ORV_UPDATE_MAX_OFFERED 16
/* Longer documents are refused as a whole. */
#define ORV_UPDATE_MAX_DOCUMENT (1024 * 1024)

/* The items of the document that are newer than the configuration's, in document order.
 * Returns none when the document cannot be used (not well-formed, cut off, too long, of
 * another kind) or the configuration is missing; a result with itemscount 0 when the
 * document was read and nothing in it is newer. A result stays valid until it is given to
 * ParseAppUpdateInfo_free, exactly once. */
ORV_API tnoticeItems* ParseAppUpdateInfo(const void* data, int32_t size, const tnoticeCFG* cfg);
/* Releases a result of ParseAppUpdateInfo; none is accepted and does nothing. */
ORV_API void ParseAppUpdateInfo_free(tnoticeItems* items);

#ifdef __cplusplus
}
#endif

#endif
