#pragma once
// The three item actions of the detail page that go to the service: favourite, archive and
// delete. Each sends its call with the open vault's session id ("" when none), counts as done
// only for code 0 and data true, and then brings ItemListState up to date: a favourite or an
// archive reads the item back and replaces it (a read-back that finds nothing refreshes the
// lists silently instead), a delete removes the item. Failures never raise: they are logged
// ("<action>失败: <error>") and give false; a reply the service refused gives false quietly.
//
// Calls go through ApiClient::instance() unless a client is given.

#include "api/ApiClient.h"

#include <qcoro/qcorotask.h>

namespace tamsora {

class ItemListState;

// Asks the service to mark (or unmark) the item as a favourite.
QCoro::Task<bool> setItemFavourite(ItemListState& items, qint64 itemId, bool favourite,
                                   ApiClient api = ApiClient::instance());
// Asks the service to archive (or bring back) the item. The call's body carries the new
// archived state in its "favorite" member, as the service expects.
QCoro::Task<bool> setItemArchived(ItemListState& items, qint64 itemId, bool archived,
                                  ApiClient api = ApiClient::instance());
// Deletes the item on the service and removes it from the held list.
QCoro::Task<bool> deleteItem(ItemListState& items, qint64 itemId, ApiClient api = ApiClient::instance());

}  // namespace tamsora
