import { useState } from "preact/hooks";

import { addToLedger } from "../api/account";
import { type Turn, isRated } from "../api/dialogue";
import type { Session } from "../api/session";
import { Button, Form, TextArea } from "../components/controls";
import { RichText, withBold } from "../components/rich_text";
import { Notice } from "../components/surfaces";
import { ModelFailure, Progress, useTask } from "../components/task";
import { ClaimMaxim } from "../health/claim";
import { PathB } from "./path_b";
import { assessedNothing, isOfVirtue, VerdictCard } from "./verdict";

/** The footnote is one paragraph. What follows it, such as a question, is ordinary text again. */
export function splitAtFootnote(response: string) {
  const [body = "", ...tail] = response.split("%%FOOTNOTE%%");
  const [footnote, ...closing] = tail.join("").split("\n\n");
  return { body, footnote, closing: closing.join("\n\n") };
}

function LedgerDraft(props: { session: Session; draft: string; onSaved: () => void }) {
  const task = useTask();
  const [text, setText] = useState(props.draft);
  const save = () => task.run("Saving", () => addToLedger(props.session, text).then(props.onSaved));
  return (
    <Form onSubmit={save}>
      <TextArea
        label="Ledger entry"
        hint="Nothing is written until you save it."
        required
        value={text}
        onChange={setText}
      />
      <Progress task={task} />
      <div>
        <Button disabled={task.busy}>Save to ledger</Button>
      </div>
    </Form>
  );
}

function Remarks({ turn }: { turn: Turn }) {
  const remarks = Object.entries({
    "This may not be a maxim.": turn.malformed_maxim && (turn.malformed_reason ?? " "),
    "How the verdict was settled.": turn.reconciliation_note,
    "The argument for the rule.": turn.argument_audit,
  });
  return (
    <>
      {remarks.map(
        ([heading, text]) =>
          text && (
            <Notice>
              <strong>{heading}</strong> {withBold(text)}
            </Notice>
          ),
      )}
    </>
  );
}

/** The console's tag in front of the service's sentence, which the person is not shown. */
const TAG = /^\[[A-Z ]+\]: /;

/** How the service says that a model answered, with what could not be read or rated no known end. */
const ANSWERED_UNREAD = /could not be read|could not map/;

/** The service's own sentence on why nothing was assessed. */
const unassessedSentence = (turn: Turn) =>
  (splitAtFootnote(turn.response).body.split("\n\n")[0] ?? "").replace(TAG, "");

/**
 * A test that assessed nothing shows no finding and no verdict, only why: once, as what happened
 * to the model where it failed, and with the button that tries the same maxim again.
 */
function NotAssessed(props: { turn: Turn; modelFailure?: string; again?: string }) {
  const { modelFailure, again } = props;
  const said = unassessedSentence(props.turn);
  if (!modelFailure) return <Notice tone="caution">{said}</Notice>;
  return (
    <ModelFailure line={modelFailure} again={again} answered={ANSWERED_UNREAD.test(said)}>
      <p>
        So nothing has been assessed: this is no verdict, and no approval. Nothing is wrong with
        what was tested, and it can be tested again as it is.
      </p>
    </ModelFailure>
  );
}

interface AnswerProps {
  session: Session;
  turn: Turn;
  /** The last thing that Velmora put in quotation marks before this. */
  quoted: string;
  /** Why the language model failed while the answer was made. */
  modelFailure?: string;
  /** The button that tests the same maxim again, once a test has assessed nothing. */
  again?: string;
  onAmend: (turn: Turn) => void;
}

export function Answer({ session, turn, quoted, onAmend, ...failed }: AnswerProps) {
  const { body, footnote, closing } = splitAtFootnote(turn.response);
  const [inLedger, setInLedger] = useState(false);
  function ledgerSaved() {
    setInLedger(true);
    onAmend({ ...turn, ledger_draft: null });
  }
  if (!turn.response.trim() && !isRated(turn)) {
    return <Notice tone="caution">The model said nothing. Please say that again.</Notice>;
  }
  if (assessedNothing(turn)) return <NotAssessed turn={turn} {...failed} />;
  return (
    <>
      {isRated(turn) && <VerdictCard verdict={turn} track={session.track} />}
      {isRated(turn) && session.track === "individual" && isOfVirtue(turn) && (
        <ClaimMaxim session={session} />
      )}
      <RichText text={body} />
      <Remarks turn={turn} />
      {footnote && <p class="muted small">{footnote}</p>}
      <div class="follow-ups">
        {isRated(turn) && turn.impact_list && isOfVirtue(turn) && (
          <details>
            <summary>Check how your maxim was read, or rate it again</summary>
            <PathB session={session} verdict={turn} quoted={quoted} />
          </details>
        )}
        {turn.ledger_draft && (
          <details>
            <summary>Keep an insight in your ledger</summary>
            <LedgerDraft session={session} draft={turn.ledger_draft} onSaved={ledgerSaved} />
          </details>
        )}
      </div>
      {inLedger && <Notice tone="good">Saved to your ledger.</Notice>}
      {closing && <RichText text={closing} />}
    </>
  );
}
