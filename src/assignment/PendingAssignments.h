// Queued assignment requests taking effect at the frame update, before anything is drawn.
// Requests for objects that carry a pre- or post-processing effect are passed over; every
// request applied sets "changed". Neither clears the queue (ClearPendingAssignments does).
#pragma once

class EffectAssignmentModel;
class ObjectRegistry;
struct OffScreenTarget;

// The main target's requests: whole-object effects replace the main effect (targets the old
// effect declared are forgotten everywhere and destroyed), subset effects replace that
// subset's override; "inherit" for the whole object clears every subset override, also on
// offscreen targets, and for a subset removes its override.
void ApplyPendingMainAssignments(EffectAssignmentModel& model, ObjectRegistry& registry);

// The requests for `target`: effects replace the whole object's or the subset's effect there;
// "inherit" for a subset removes its override, for the whole object it does nothing.
void ApplyPendingOffScreenAssignments(EffectAssignmentModel& model, ObjectRegistry& registry,
                                      OffScreenTarget& target);
