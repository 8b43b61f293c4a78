#pragma once
// Gives a fuzzing run a registry store and an installation folder of its own, so that
// message/partial fragments never land in a real installation.

void SetUpFuzzEnvironment();
