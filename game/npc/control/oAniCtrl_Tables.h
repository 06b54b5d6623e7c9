/*
 * Lays out the walk animation slots as parallel arrays of pointers to members, so that one loop
 * can switch a whole walk mode. An index means the same step in each array: 3 is s_runl, s_walkl
 * and s_sneakl in kFamilies, _s_walkl in kCurrentWalk and s_walkwl in kWading. SetWalkMode copies
 * the family's entry for the current weapon mode into the slot at the same index, or the wading ID
 * where kWading has one. The rows of kFamilies are picked by the walk mode's own number, so their
 * order must match the ANI_WALKMODE values. A step that is added or moved has to change at the
 * same index in all of them.
 */
#pragma once
// The order the walk families share (stand, the forward step phases, turns, strafes, the
// backward step phases), their names, and where each family and the current walk slots live in
// the controller. Internal to the controller's sources.

#include "game/npc/control/oAniCtrl_Human.h"

namespace oAniCtrlTables {

// One stand, seven forward steps, two turns, two strafes and seven backward steps: 1 + 7 + 2 + 2 +
// 7 = 19. An initializer with too many entries does not compile, but one with too few does, and
// leaves null member pointers at its end. SetWalkMode skips null entries in kWading but not in the
// other two arrays.
constexpr int kFamilySize = 19;
using Table = int (oCAniCtrl_Human::*)[oCAniCtrl_Human::kModes];
using Slot = int oCAniCtrl_Human::*;
using C = oCAniCtrl_Human;

// "S_" a, "T_" a "_2_" a "L", ... in the families' order (a: weapon word and walk word).
void FamilyNames(const zSTRING& a, zSTRING (&out)[kFamilySize]);

// run, walk, sneak
inline constexpr Table kFamilies[3][kFamilySize] = {
    {&C::s_run, &C::t_run_2_runl, &C::t_runl_2_run, &C::s_runl, &C::t_runl_2_runr, &C::t_runr_2_runl,
     &C::s_runr, &C::t_runr_2_run, &C::t_runturnl, &C::t_runturnr, &C::t_runstrafel, &C::t_runstrafer,
     &C::t_run_2_runbl, &C::t_runbl_2_run, &C::s_runbl, &C::t_runbl_2_runbr, &C::t_runbr_2_runbl, &C::s_runbr,
     &C::t_runbr_2_run},
    {&C::s_walk, &C::t_walk_2_walkl, &C::t_walkl_2_walk, &C::s_walkl, &C::t_walkl_2_walkr,
     &C::t_walkr_2_walkl, &C::s_walkr, &C::t_walkr_2_walk, &C::t_walkturnl, &C::t_walkturnr,
     &C::t_walkstrafel, &C::t_walkstrafer, &C::t_walk_2_walkbl, &C::t_walkbl_2_walk, &C::s_walkbl,
     &C::t_walkbl_2_walkbr, &C::t_walkbr_2_walkbl, &C::s_walkbr, &C::t_walkbr_2_walk},
    {&C::s_sneak, &C::t_sneak_2_sneakl, &C::t_sneakl_2_sneak, &C::s_sneakl, &C::t_sneakl_2_sneakr,
     &C::t_sneakr_2_sneakl, &C::s_sneakr, &C::t_sneakr_2_sneak, &C::t_sneakturnl, &C::t_sneakturnr,
     &C::t_sneakstrafel, &C::t_sneakstrafer, &C::t_sneak_2_sneakbl, &C::t_sneakbl_2_sneak, &C::s_sneakbl,
     &C::t_sneakbl_2_sneakbr, &C::t_sneakbr_2_sneakbl, &C::s_sneakbr, &C::t_sneakbr_2_sneak}};

// Each slot holds a single ID, while a family entry is an array over the weapon modes. The slots
// are therefore copies for one weapon mode and go stale when that mode changes, until SetWalkMode
// fills them again. For example, sneaking with weapon mode 3 puts s_sneakr[3] into _s_walkr at
// index 6. The jump slots are not listed here; SetWalkMode handles them by itself.
inline constexpr Slot kCurrentWalk[kFamilySize] = {&C::_s_walk,
                                                   &C::_t_walk_2_walkl,
                                                   &C::_t_walkl_2_walk,
                                                   &C::_s_walkl,
                                                   &C::_t_walkl_2_walkr,
                                                   &C::_t_walkr_2_walkl,
                                                   &C::_s_walkr,
                                                   &C::_t_walkr_2_walk,
                                                   &C::_t_turnl,
                                                   &C::_t_turnr,
                                                   &C::_t_strafel,
                                                   &C::_t_strafer,
                                                   &C::_t_walk_2_walkbl,
                                                   &C::_t_walkbl_2_walk,
                                                   &C::_s_walkbl,
                                                   &C::_t_walkbl_2_walkbr,
                                                   &C::_t_walkbr_2_walkbl,
                                                   &C::_s_walkbr,
                                                   &C::_t_walkbr_2_walk};

// The wading slots in the same order; the stand, the turns and the strafes come from elsewhere.
inline constexpr Slot kWading[kFamilySize] = {nullptr,
                                              &C::t_walk_2_walkwl,
                                              &C::t_walkwl_2_walk,
                                              &C::s_walkwl,
                                              &C::t_walkwl_2_walkwr,
                                              &C::t_walkwr_2_walkwl,
                                              &C::s_walkwr,
                                              &C::t_walkwr_2_walk,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              nullptr,
                                              &C::t_walk_2_walkwbl,
                                              &C::t_walkwbl_2_walk,
                                              &C::s_walkwbl,
                                              &C::t_walkwbl_2_walkwbr,
                                              &C::t_walkwbr_2_walkwbl,
                                              &C::s_walkwbr,
                                              &C::t_walkwbr_2_walk};

} // namespace oAniCtrlTables
