// The effect assignment model.
#include "assignment/EffectAssignmentModel.h"

EffectAssignmentModel::EffectAssignmentModel(IDirect3DDevice9* device) : device_(device) {}

EffectAssignmentModel::~EffectAssignmentModel() = default;
