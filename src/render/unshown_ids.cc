/*
 * Subtracts packet ids from a set the caller has already filled, so that what remains is what the
 * caller can pass over. One function takes out the ids of all the views at once, the other those
 * of a single view; both also take out the four ids the directory learns from. They only remove
 * and keep no state, so the order of calls does not matter, but ids added to the set afterwards
 * are not filtered.
 */
#include "render/unshown_ids.h"

#include "log/packet_ids.h"

namespace torv {
namespace id = packet_id;

// Every id the program knows, whether or not a view shows it today: the test
// runs the others through every view to hold this true.
void remove_shown_ids(IdSet& ids) {
  // This list is exactly the union of the four view lists in remove_ids_read_in and its directory
  // ids. An id added there has to be added here too, or it would still count as shown by no view.
  for (std::int16_t known : {
      id::kAccountLoginBranch,
      id::kAccountLoginMain,
      id::kLoginResult,
      id::kCharacterSelection,
      id::kSystemMessage00BF,
      id::kWhisperSent,
      id::kWhisperNotFound,
      id::kWhisperReceived,
      id::kFriendRequest,
      id::kFriendEntry,
      id::kMailSent,
      id::kMailReceived,
      id::kChatRoomSent,
      id::kChatRoomReceived,
      id::kGiftReceived,
      id::kOwnCharacter,
      id::kOtherCharacter,
      id::kOpenChatSent,
      id::kOpenChatReceived,
      id::kSystemMessage03ED,
      id::kEventDialogue,
      id::kPartyChatSent,
      id::kPartyChatReceived,
      id::kRingChatSent,
      id::kRingChatReceived,
      id::kSignboard,
      id::kSignboardAlt,
      id::kShoutReceived,
      id::kJobChatSent,
      id::kJobChatReceived,
      id::kChoiceOffered,
      id::kChoiceSent,
      id::kFlyingGarden,
      id::kGolem,
      id::kGolemCatalogue,
      id::kPartyInvitation,
      id::kParty,
      id::kRingRoster,
      id::kRingName,
      id::kMemberList,
      id::kCharacterRecord,
      id::kBlockReceived,
      id::kBlockSent,
      id::kFlyingCastle,
       }) {
    ids.remove(known);
  }
}

// Takes out the view's own ids first, then those needed under every view. With View::name and a
// set of kOpenChatReceived, kChoiceSent and kOwnCharacter, only kChoiceSent is left: the name view
// does not read it.
void remove_ids_read_in(View view, IdSet& ids) {
  switch (view) {
    case View::event:
      for (std::int16_t read : {id::kEventDialogue, id::kChoiceOffered, id::kChoiceSent, id::kOpenChatReceived}) {
        ids.remove(read);
      }
      break;
    case View::name:
      for (std::int16_t read : {id::kEventDialogue, id::kOpenChatReceived, id::kSystemMessage03ED}) ids.remove(read);
      break;
    case View::chat:
      for (std::int16_t read : {id::kSystemMessage00BF, id::kSystemMessage03ED, id::kOpenChatSent,
                                id::kOpenChatReceived, id::kChatRoomSent, id::kChatRoomReceived, id::kRingChatSent,
                                id::kRingChatReceived, id::kPartyChatSent, id::kPartyChatReceived, id::kWhisperSent,
                                id::kWhisperReceived, id::kWhisperNotFound, id::kShoutReceived, id::kJobChatSent,
                                id::kJobChatReceived}) {
        ids.remove(read);
      }
      break;
    case View::privacy:
      for (std::int16_t read : {id::kAccountLoginBranch, id::kAccountLoginMain, id::kLoginResult,
                                id::kCharacterSelection, id::kOpenChatReceived, id::kSignboard, id::kSignboardAlt,
                                id::kChoiceOffered, id::kFriendRequest, id::kFlyingGarden, id::kPartyInvitation,
                                id::kParty, id::kRingRoster, id::kRingName, id::kBlockReceived, id::kBlockSent,
                                id::kFlyingCastle, id::kFriendEntry, id::kMailSent, id::kMailReceived,
                                id::kGiftReceived, id::kGolem, id::kGolemCatalogue}) {
        ids.remove(read);
      }
      break;
  }
  // Outside the switch because names and ids are learnt whatever the view. These are the same four
  // ids that directory_pre_pass_learns accepts; one left in the set could be skipped, and its
  // names would never reach the directory.
  for (std::int16_t learnt : {id::kOwnCharacter, id::kOtherCharacter, id::kMemberList, id::kCharacterRecord}) {
    ids.remove(learnt);
  }
}

}  // namespace torv
