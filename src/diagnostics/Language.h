// The language of every text the plug-in shows or logs, which follows the host's: chosen where
// the plug-in's menu joins the host's, read wherever a text is written.
#pragma once

// True when texts are to be produced in Japanese. False until the language is chosen.
bool UseJapanese();
void SetUseJapanese(bool japanese);
