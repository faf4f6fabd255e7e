// SPDX-License-Identifier: MIT
pragma solidity 0.8.26;

import "./IKvl.sol";

/// Proposals with a fixed voting window, numbered from 1. A vote weighs the
/// voter's KVL balance at the moment of voting, or its square root (taken in
/// whole KVL, so 100 KVL weigh 10 KVL) when the proposal is quadratic.
contract KvlGovernance {
    struct Proposal {
        uint256 id;
        address proposer;
        string title;
        string description;
        uint256 startTime;
        uint256 endTime;
        uint256 startBlock;
        uint256 forVotes;
        uint256 againstVotes;
        bool executed;
        bool canceled;
        uint8 status;
        bool quadraticVoting;
    }

    uint8 public constant STATUS_ACTIVE = 0;
    uint8 public constant STATUS_PASSED = 1;
    uint8 public constant STATUS_REJECTED = 2;
    uint8 public constant STATUS_EXECUTED = 3;
    uint8 public constant STATUS_CANCELED = 4;

    uint256 public constant VOTING_PERIOD = 7 days;
    uint256 private constant ONE_KVL = 1e18;

    IKvl public immutable token;
    address public immutable admin;
    Proposal[] private stored;
    mapping(uint256 => mapping(address => bool)) public hasVoted;

    event ProposalCreated(uint256 indexed id, address indexed proposer, string title, bool quadraticVoting);
    event VoteCast(uint256 indexed id, address indexed voter, bool support, uint256 weight);
    event ProposalExecuted(uint256 indexed id);
    event ProposalCanceled(uint256 indexed id);

    constructor(IKvl kvl) {
        token = kvl;
        admin = msg.sender;
    }

    function proposalCount() external view returns (uint256) {
        return stored.length;
    }

    /// The stored record with its status worked out for the current time.
    function proposals(uint256 id) external view returns (Proposal memory) {
        Proposal storage record = _proposal(id);
        Proposal memory proposal = record;
        proposal.status = _status(record);
        return proposal;
    }

    function propose(string calldata title, string calldata description, bool quadraticVoting) external returns (uint256) {
        require(bytes(title).length > 0, "title is empty");
        require(token.balanceOf(msg.sender) > 0, "proposer holds no KVL");
        uint256 id = stored.length + 1;
        stored.push(
            Proposal({
                id: id,
                proposer: msg.sender,
                title: title,
                description: description,
                startTime: block.timestamp,
                endTime: block.timestamp + VOTING_PERIOD,
                startBlock: block.number,
                forVotes: 0,
                againstVotes: 0,
                executed: false,
                canceled: false,
                status: STATUS_ACTIVE,
                quadraticVoting: quadraticVoting
            })
        );
        emit ProposalCreated(id, msg.sender, title, quadraticVoting);
        return id;
    }

    function vote(uint256 proposalId, bool support) external {
        Proposal storage proposal = _proposal(proposalId);
        require(_status(proposal) == STATUS_ACTIVE, "voting is closed");
        require(!hasVoted[proposalId][msg.sender], "already voted");
        uint256 weight = token.balanceOf(msg.sender);
        require(weight > 0, "no voting weight");
        if (proposal.quadraticVoting) weight = _sqrt(weight * ONE_KVL);
        hasVoted[proposalId][msg.sender] = true;
        if (support) proposal.forVotes += weight;
        else proposal.againstVotes += weight;
        emit VoteCast(proposalId, msg.sender, support, weight);
    }

    function execute(uint256 id) external {
        Proposal storage proposal = _proposal(id);
        require(_status(proposal) == STATUS_PASSED, "proposal has not passed");
        proposal.executed = true;
        emit ProposalExecuted(id);
    }

    function cancel(uint256 id) external {
        Proposal storage proposal = _proposal(id);
        require(msg.sender == proposal.proposer || msg.sender == admin, "only the proposer or the admin");
        require(_status(proposal) == STATUS_ACTIVE, "only an active proposal can be cancelled");
        proposal.canceled = true;
        emit ProposalCanceled(id);
    }

    function _proposal(uint256 id) private view returns (Proposal storage) {
        require(id >= 1 && id <= stored.length, "no such proposal");
        return stored[id - 1];
    }

    function _status(Proposal storage proposal) private view returns (uint8) {
        if (proposal.canceled) return STATUS_CANCELED;
        if (proposal.executed) return STATUS_EXECUTED;
        if (block.timestamp <= proposal.endTime) return STATUS_ACTIVE;
        return proposal.forVotes > proposal.againstVotes ? STATUS_PASSED : STATUS_REJECTED;
    }

    function _sqrt(uint256 x) private pure returns (uint256 y) {
        if (x == 0) return 0;
        y = x;
        uint256 z = x / 2 + 1;
        while (z < y) {
            y = z;
            z = (x / z + z) / 2;
        }
    }
}
