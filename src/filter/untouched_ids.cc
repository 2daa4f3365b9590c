/*
 * Starts from the full set of packet ids and takes out those that the given settings may make the
 * filter act on; filter_touched then skips the filter for whatever is left. Ids are only ever
 * removed, so the steps may run in any order, but an id wrongly left in would bypass the filter.
 */
#include "filter/untouched_ids.h"

#include "log/packet_ids.h"

namespace torv {
namespace id = packet_id;

// Mirrors the filter's cases; the test runs every id through the filter to
// hold the two together.
IdSet untouched_ids(const FilterSettings& s) {
  IdSet set = IdSet::all();
  const bool privacy = s.off(box::kPrivacy);
  const bool own_name = s.off(box::kOwnName);
  auto touched_if = [&](bool touched, auto... ids) {
    if (touched) (set.remove(ids), ...);
  };
  // Taken out under all settings, so these packets reach the filter even when no box is off.
  touched_if(true, id::kOwnCharacter, id::kAccountLoginBranch, id::kAccountLoginMain);
  touched_if(s.off(box::kWhisper) || privacy, id::kWhisperSent, id::kWhisperReceived, id::kWhisperNotFound);
  touched_if(s.off(box::kChatRoom) || privacy, id::kChatRoomSent, id::kChatRoomReceived);
  touched_if(s.off(box::kParty) || privacy, id::kPartyChatSent, id::kPartyChatReceived);
  touched_if(s.off(box::kRing) || privacy, id::kRingChatSent, id::kRingChatReceived);
  touched_if(s.off(box::kShout) || privacy, id::kShoutReceived);
  touched_if(s.off(box::kJob) || privacy, id::kJobChatReceived);
  // Privacy plays no part here: with only that box off, received job chat is taken out and sent
  // job chat stays.
  touched_if(s.off(box::kJob), id::kJobChatSent);
  touched_if(s.off(box::kOpen), id::kOpenChatSent);
  // Any one of the five is enough: with only kPartner off, received open chat is taken out while
  // sent open chat stays.
  touched_if(own_name || privacy || s.off(box::kOpen) || s.off(box::kPartner) || s.off(box::kPlaced),
             id::kOpenChatReceived);
  touched_if(own_name, id::kSystemMessage03ED, id::kEventDialogue);
  touched_if(privacy, id::kLoginResult, id::kCharacterSelection, id::kOtherCharacter, id::kFriendEntry, id::kParty,
             id::kRingRoster, id::kRingName, id::kFlyingCastle, id::kFlyingGarden, id::kSignboard,
             id::kSignboardAlt, id::kChoiceOffered, id::kMailSent, id::kMailReceived, id::kGiftReceived,
             id::kFriendRequest, id::kPartyInvitation, id::kBlockReceived, id::kBlockSent, id::kGolem,
             id::kGolemCatalogue);
  return set;
}

}  // namespace torv
