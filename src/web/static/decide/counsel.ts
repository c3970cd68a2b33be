/** A conversation with the counsellor of Decide, for a person or for a team. */
import { useState } from "preact/hooks";

import type { CounselReply } from "../api/decide";
import type { Said } from "../components/chat";
import { useTask } from "../components/task";

/** What the counsellor said, or why it could not say it. */
const replyText = ({ response, search_query }: CounselReply) =>
  response ??
  `I wanted to look up “${search_query ?? ""}” first, but web search is not available. Ask again, or tell me what you know.`;

export function useCounsel(doing: string, turn: (text: string) => Promise<CounselReply>) {
  const task = useTask();
  const [said, setSaid] = useState<Said[]>([]);
  const add = (...lines: Said[]) => setSaid((before) => [...before, ...lines]);
  const send = (text: string) =>
    task.run(doing, async () => {
      const reply = await turn(text);
      add({ from: "You", text }, { from: "Velmora", text: replyText(reply) });
    });
  return { task, said, add, send };
}
